// The Star Line Mode command builder: one append-only byte buffer, one method per command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_buffer.h"
#include "base/error.h"

namespace starline {

// Every method appends its bytes at once and keeps no other state. Star Line Mode has no
// italic, font or UTF-8 code-page command, so the builder has none either.
class Builder : public base::CommandBuffer {
public:
    void Init();           // ESC @
    void CharsetLatin1();  // ESC GS t 4

    void Bold(bool on);         // ESC E / ESC F
    void Underline(uint8_t n);  // ESC - m: any non-zero n is on
    void Invert(bool on);       // ESC 4 / ESC 5
    void Align(uint8_t n);      // ESC GS a n: 0 left, 1 centre, 2 right; other values left
    // ESC i: height first, then width; each factor is clamped to 1..6.
    void Size(uint8_t width, uint8_t height);

    // TextLn, Newline, Feed, Separator and Raw: see base::CommandBuffer.

    void CutFull();     // ESC d 0
    void CutPartial();  // ESC d 1
    // The printer feeds to its own cutting position, so the feed length is not sent.
    void CutFullFeed(uint8_t n);     // ESC d 2
    void CutPartialFeed(uint8_t n);  // ESC d 3
    // Pin 1 drives external device 2; any other pin pulses device 1 for on/off times
    // given in units of 2 ms.
    void OpenCashDrawer(uint8_t pin, uint8_t on, uint8_t off);

    // `level` is an ASCII digit "0".."3" (L, M, Q, H) or the raw value 0..3.
    void QRCode(std::string_view content, uint8_t size, uint8_t level);
    // Always Code 39; the printer adds the start and stop characters itself.
    void Barcode(std::string_view content, uint8_t width, uint8_t height);

    // Raster images are not offered for Star printers: always fails, appends nothing.
    [[nodiscard]] base::Result<void> PrintImage(std::string_view data, std::string_view format,
                                                int64_t maxWidth, uint8_t threshold);
};

// An empty builder.
[[nodiscard]] inline Builder New() { return Builder{}; }

}  // namespace starline
