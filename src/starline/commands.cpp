#include "starline/commands.h"

#include <algorithm>

namespace starline {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t GS = 0x1D;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t SUB = 0x1A;
constexpr uint8_t RS = 0x1E;

// A character multiplier 1..6 as the 0-based value ESC i expects.
uint8_t expansion(uint8_t factor) { return static_cast<uint8_t>(std::clamp<uint8_t>(factor, 1, 6) - 1); }

// Document pulse times are in 2 ms units, the printer's in 10 ms; a pulse never drops to 0.
uint8_t pulse10ms(uint8_t units2ms) {
    const int n = (2 * units2ms) / 10;
    return static_cast<uint8_t>(std::max(n, 1));
}

uint8_t qrLevel(uint8_t level) {
    if (level >= '0' && level <= '3') return static_cast<uint8_t>(level - '0');
    if (level <= 3) return level;
    return 1;  // M
}

// Code 39 mode from the module width: 2..6 map to 1..3, anything else to the middle mode.
uint8_t barcodeMode(uint8_t width) {
    if (width < 2 || width > 6) return 2;
    return static_cast<uint8_t>(std::min(width - 1, 3));
}

}  // namespace

void Builder::Init() { put({ESC, '@'}); }
void Builder::CharsetLatin1() { put({ESC, GS, 't', 4}); }

void Builder::Bold(bool on) { put({ESC, static_cast<uint8_t>(on ? 'E' : 'F')}); }
void Builder::Underline(uint8_t n) { put({ESC, '-', static_cast<uint8_t>(n != 0 ? 1 : 0)}); }
void Builder::Invert(bool on) { put({ESC, static_cast<uint8_t>(on ? '4' : '5')}); }
void Builder::Align(uint8_t n) { put({ESC, GS, 'a', static_cast<uint8_t>(n > 2 ? 0 : n)}); }

void Builder::Size(uint8_t width, uint8_t height) { put({ESC, 'i', expansion(height), expansion(width)}); }

void Builder::CutFull() { put({ESC, 'd', 0}); }
void Builder::CutPartial() { put({ESC, 'd', 1}); }
void Builder::CutFullFeed(uint8_t) { put({ESC, 'd', 2}); }
void Builder::CutPartialFeed(uint8_t) { put({ESC, 'd', 3}); }

void Builder::OpenCashDrawer(uint8_t pin, uint8_t on, uint8_t off) {
    if (pin == 1) {
        put({SUB});
        return;
    }
    put({ESC, BEL, pulse10ms(on), pulse10ms(off)});
    put({BEL});
}

void Builder::QRCode(std::string_view content, uint8_t size, uint8_t level) {
    // Unlike ESC/POS, the data length counts the content alone.
    const auto nL = static_cast<uint8_t>(content.size() % 256);
    const auto nH = static_cast<uint8_t>((content.size() / 256) % 256);
    put({ESC, GS, 'y', 'S', '0', 2});  // model 2
    put({ESC, GS, 'y', 'S', '1', qrLevel(level)});
    put({ESC, GS, 'y', 'S', '2', std::clamp<uint8_t>(size, 1, 8)});
    put({ESC, GS, 'y', 'D', '1', 0, nL, nH});
    append(content);
    put({ESC, GS, 'y', 'P'});
}

void Builder::Barcode(std::string_view content, uint8_t width, uint8_t height) {
    // Option 2 prints the human-readable characters under the bars.
    put({ESC, 'b', 4, 2, barcodeMode(width), height == 0 ? uint8_t{80} : height});
    for (char c : content)
        if (c != '*') append({&c, 1});
    put({RS});
}

base::Result<void> Builder::PrintImage(std::string_view, std::string_view, int64_t, uint8_t) {
    return base::fail("el tipo 'image' no está soportado en el dialecto star");
}

}  // namespace starline
