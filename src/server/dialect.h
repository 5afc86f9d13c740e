// The one interface the job builder writes through, and its ESC/POS and Star adapters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "escpos/commands.h"
#include "starline/commands.h"

namespace server {

// The printer operations a document needs. Implementations only supply bytes: defaults,
// clamps of the document and error texts belong to the job builder.
class docBuilder {
public:
    virtual ~docBuilder() = default;

    virtual void Align(uint8_t n) = 0;  // 0 left, 1 centre, 2 right
    virtual void Barcode(std::string_view content, uint8_t width, uint8_t height) = 0;
    virtual void Bold(bool on) = 0;
    [[nodiscard]] virtual const std::string& Bytes() const = 0;
    virtual void CharsetLatin1() = 0;
    virtual void CharsetUTF8() = 0;
    virtual void CutFull() = 0;
    virtual void CutFullFeed(uint8_t n) = 0;
    virtual void CutPartial() = 0;
    virtual void CutPartialFeed(uint8_t n) = 0;
    virtual void Feed(uint8_t n) = 0;
    virtual void Font(uint8_t n) = 0;  // 0 A, 1 B, 2 C
    virtual void Invert(bool on) = 0;
    virtual void Italic(bool on) = 0;
    virtual void Newline() = 0;
    virtual void OpenCashDrawer(uint8_t pin, uint8_t on, uint8_t off) = 0;
    [[nodiscard]] virtual base::Result<void> PrintImage(std::string_view data, std::string_view format,
                                                        int64_t maxWidth, uint8_t threshold) = 0;
    // `level` is the ASCII digit "0".."3" for L, M, Q, H.
    virtual void QRCode(std::string_view content, uint8_t size, uint8_t level) = 0;
    virtual void Raw(std::string_view bytes) = 0;
    virtual void Separator(uint8_t ch, int64_t count) = 0;
    virtual void Size(uint8_t width, uint8_t height) = 0;
    virtual void TextLn(std::string_view text) = 0;
    virtual void Underline(uint8_t n) = 0;
};

// Hands every operation to one command builder. An operation its language lacks (Star Line
// Mode has no italic, font or UTF-8 code-page command) writes nothing.
template <typename CommandBuilder>
class builderAdapter final : public docBuilder {
public:
    explicit builderAdapter(CommandBuilder b) : b_(std::move(b)) {}

    void Align(uint8_t n) override { b_.Align(n); }
    void Barcode(std::string_view c, uint8_t w, uint8_t h) override { b_.Barcode(c, w, h); }
    void Bold(bool on) override { b_.Bold(on); }
    const std::string& Bytes() const override { return b_.Bytes(); }
    void CharsetLatin1() override { b_.CharsetLatin1(); }
    void CharsetUTF8() override {
        if constexpr (requires(CommandBuilder& b) { b.CharsetUTF8(); }) b_.CharsetUTF8();
    }
    void CutFull() override { b_.CutFull(); }
    void CutFullFeed(uint8_t n) override { b_.CutFullFeed(n); }
    void CutPartial() override { b_.CutPartial(); }
    void CutPartialFeed(uint8_t n) override { b_.CutPartialFeed(n); }
    void Feed(uint8_t n) override { b_.Feed(n); }
    void Font(uint8_t n) override {
        if constexpr (requires(CommandBuilder& b) { b.Font(n); }) b_.Font(n);
    }
    void Invert(bool on) override { b_.Invert(on); }
    void Italic(bool on) override {
        if constexpr (requires(CommandBuilder& b) { b.Italic(on); }) b_.Italic(on);
    }
    void Newline() override { b_.Newline(); }
    void OpenCashDrawer(uint8_t pin, uint8_t on, uint8_t off) override { b_.OpenCashDrawer(pin, on, off); }
    base::Result<void> PrintImage(std::string_view data, std::string_view format, int64_t maxWidth,
                                  uint8_t threshold) override {
        return b_.PrintImage(data, format, maxWidth, threshold);
    }
    void QRCode(std::string_view c, uint8_t size, uint8_t level) override { b_.QRCode(c, size, level); }
    void Raw(std::string_view bytes) override { b_.Raw(bytes); }
    void Separator(uint8_t ch, int64_t count) override { b_.Separator(ch, count); }
    void Size(uint8_t w, uint8_t h) override { b_.Size(w, h); }
    void TextLn(std::string_view text) override { b_.TextLn(text); }
    void Underline(uint8_t n) override { b_.Underline(n); }

private:
    CommandBuilder b_;
};

using escposAdapter = builderAdapter<escpos::Builder>;
using starAdapter = builderAdapter<starline::Builder>;

// A builder for the dialect with the job's preamble already written: "star" in any
// letter case selects Star Line Mode, anything else ESC/POS. Only ESC/POS has a
// cancel-Kanji command, so Star ignores `cancelChineseMode`.
[[nodiscard]] std::unique_ptr<docBuilder> newDocBuilder(std::string_view dialect, bool cancelChineseMode);

}  // namespace server
