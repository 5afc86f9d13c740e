#include "escpos/commands.h"

#include <algorithm>

#include "escpos/image.h"

namespace escpos {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t FS = 0x1C;
constexpr uint8_t GS = 0x1D;

uint8_t flag(bool on) { return on ? 1 : 0; }

uint8_t clampFactor(uint8_t n) { return std::clamp<uint8_t>(n, 1, 8); }

}  // namespace

void Builder::Init() { put({ESC, '@'}); }
void Builder::CancelKanjiMode() { put({FS, '.'}); }
void Builder::CharsetLatin1() { put({ESC, 't', 2}); }
void Builder::CharsetUTF8() { put({ESC, 't', 0xFF}); }

void Builder::Bold(bool on) { put({ESC, 'E', flag(on)}); }
void Builder::Italic(bool on) { put({ESC, '4', flag(on)}); }
void Builder::Underline(uint8_t n) { put({ESC, '-', n}); }
void Builder::Invert(bool on) { put({GS, 'B', flag(on)}); }
void Builder::Align(uint8_t n) { put({ESC, 'a', n}); }
void Builder::Font(uint8_t n) { put({ESC, 'M', n}); }

void Builder::Size(uint8_t width, uint8_t height) {
    // Width goes in the high nibble, height in the low one, both as 0-based multipliers.
    const auto n = static_cast<uint8_t>(((clampFactor(width) - 1) << 4) | (clampFactor(height) - 1));
    put({GS, '!', n});
}

void Builder::QRCode(std::string_view content, uint8_t size, uint8_t level) {
    // The stored length counts the three bytes "1P0" that precede the data.
    const size_t stored = content.size() + 3;
    const auto pL = static_cast<uint8_t>(stored % 256);
    const auto pH = static_cast<uint8_t>((stored / 256) % 256);
    put({GS, '(', 'k', 4, 0, '1', 'A', '2', 0});  // model 2
    put({GS, '(', 'k', 3, 0, '1', 'C', size});
    put({GS, '(', 'k', 3, 0, '1', 'E', level});
    put({GS, '(', 'k', pL, pH, '1', 'P', '0'});
    append(content);
    put({GS, '(', 'k', 3, 0, '1', 'Q', '0'});
}

void Builder::Barcode(std::string_view content, uint8_t width, uint8_t height) {
    put({GS, 'w', width});
    put({GS, 'h', height});
    put({GS, 'H', 2});  // human-readable text below the bars
    std::string data;
    if (content.empty() || content.front() != '*') data.push_back('*');
    data.append(content);
    if (data.back() != '*') data.push_back('*');
    put({GS, 'k', 4});  // CODE39, NUL-terminated form
    append(data);
    put({0});
}

void Builder::CutFull() { put({GS, 'V', 0}); }
void Builder::CutPartial() { put({GS, 'V', 1}); }
void Builder::CutFullFeed(uint8_t n) { put({GS, 'V', 'A', n}); }
void Builder::CutPartialFeed(uint8_t n) { put({GS, 'V', 'B', n}); }

void Builder::OpenCashDrawer(uint8_t pin, uint8_t on, uint8_t off) { put({ESC, 'p', pin, on, off}); }

base::Result<void> Builder::PrintImage(std::string_view data, std::string_view format, int64_t maxWidth,
                                      uint8_t threshold) {
    // Built apart and appended whole, so a picture that fails leaves the job as it was.
    append(TRY(imageCommand(data, format, maxWidth, threshold)));
    return {};
}

}  // namespace escpos
