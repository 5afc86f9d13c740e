// The ESC/POS command builder: one append-only byte buffer, one method per printer command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_buffer.h"
#include "base/error.h"

namespace escpos {

// Every method appends its bytes at once; the builder remembers no style or position,
// so the caller decides every reset. Text is appended byte for byte, never transcoded.
class Builder : public base::CommandBuffer {
public:
    void Init();             // ESC @
    void CancelKanjiMode();  // FS .
    void CharsetLatin1();    // ESC t 2
    void CharsetUTF8();      // ESC t 255

    void Bold(bool on);          // ESC E n
    void Italic(bool on);        // ESC 4 n
    void Underline(uint8_t n);   // ESC - n: 0 off, 1 thin, 2 thick
    void Invert(bool on);        // GS B n: white on black
    void Align(uint8_t n);       // ESC a n: 0 left, 1 centre, 2 right; not checked
    void Font(uint8_t n);        // ESC M n: 0 A, 1 B, 2 C
    // GS ! n; each factor is clamped to 1..8.
    void Size(uint8_t width, uint8_t height);

    // TextLn, Newline, Feed, Separator and Raw: see base::CommandBuffer.

    void QRCode(std::string_view content, uint8_t size, uint8_t level);
    // Always Code 39, with the start and stop asterisks added when missing.
    void Barcode(std::string_view content, uint8_t width, uint8_t height);

    void CutFull();                  // GS V 0
    void CutPartial();               // GS V 1
    void CutFullFeed(uint8_t n);     // GS V 65 n
    void CutPartialFeed(uint8_t n);  // GS V 66 n
    // ESC p: pin 0 is connector pin 2, pin 1 is pin 5; times in units of 2 ms.
    void OpenCashDrawer(uint8_t pin, uint8_t on, uint8_t off);

    // Raster image (GS v 0) of a base64 PNG or JPEG, at most `maxWidth` dots wide.
    [[nodiscard]] base::Result<void> PrintImage(std::string_view data, std::string_view format,
                                                int64_t maxWidth, uint8_t threshold);
};

// An empty builder.
[[nodiscard]] inline Builder New() { return Builder{}; }

}  // namespace escpos
