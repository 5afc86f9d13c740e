/*
 * Turns decoded source rows into premultiplied 16-bit pixels and sends each picture to the PNG or
 * JPEG reader. PixelRow::at picks a sampler by layout, and each sampler widens 8-bit samples or
 * joins big-endian 16-bit pairs before premultiplying. checkPictureSize refuses oversized headers
 * before any decoding, and openPicture trusts an explicit format word before sniffing signatures.
 */
#include "escpos/picture.h"

namespace escpos {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n", 8};
constexpr std::string_view kJpegSignature{"\xFF\xD8", 2};

// Multiplying by 0x101 spreads 8 bits over 16: 255 becomes 65535 and 128 becomes 32896.
uint32_t sample8(const uint8_t* p) { return p[0] * 0x101u; }
uint32_t sample16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }

// Colour is stored unassociated; the raster wants it premultiplied, rounded down.
Rgba64 premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Both factors are at most 0xFFFF, so each product fits in 32 bits. For example, white at
    // alpha 0x8000 gives 65535·32768/65535 = 32768.
    return {r * a / 0xFFFF, g * a / 0xFFFF, b * a / 0xFFFF, a};
}

// Step is the bytes per sample (1 or 2). Gray copies its one sample to r, g and b, and a layout
// without alpha is opaque 0xFFFF.
template <int Channels, uint32_t (*Sample)(const uint8_t*), int Step>
Rgba64 pixel(const uint8_t* row, int64_t x) {
    const uint8_t* p = row + x * Channels * Step;
    if constexpr (Channels <= 2) {
        const uint32_t y = Sample(p);
        return premultiplied(y, y, y, Channels == 2 ? Sample(p + Step) : 0xFFFF);
    } else {
        return premultiplied(Sample(p), Sample(p + Step), Sample(p + 2 * Step),
                             Channels == 4 ? Sample(p + 3 * Step) : 0xFFFF);
    }
}

// With inverted channels the ink-free value is 255, so each colour is its own inverted
// channel scaled by the inverted black.
Rgba64 invertedCmyk(const uint8_t* row, int64_t x) {
    const uint8_t* p = row + x * 4;
    // The inverted black w scales every inverted colour: no black ink (255) leaves the colour as
    // it is, and full black (0) gives 0.
    const uint32_t w = sample8(p + 3);
    return {sample8(p) * w / 0xFFFF, sample8(p + 1) * w / 0xFFFF, sample8(p + 2) * w / 0xFFFF, 0xFFFF};
}

}  // namespace

Rgba64 PixelRow::at(int64_t x) const {
    switch (layout) {
        case PixelLayout::gray8: return pixel<1, sample8, 1>(data, x);
        case PixelLayout::grayAlpha8: return pixel<2, sample8, 1>(data, x);
        case PixelLayout::rgb8: return pixel<3, sample8, 1>(data, x);
        case PixelLayout::rgba8: return pixel<4, sample8, 1>(data, x);
        case PixelLayout::gray16: return pixel<1, sample16, 2>(data, x);
        case PixelLayout::grayAlpha16: return pixel<2, sample16, 2>(data, x);
        case PixelLayout::rgb16: return pixel<3, sample16, 2>(data, x);
        case PixelLayout::rgba16: return pixel<4, sample16, 2>(data, x);
        case PixelLayout::invertedCmyk8: return invertedCmyk(data, x);
    }
    // Reached only by a layout value outside the enum, which yields all-zero transparent black.
    return {};
}

base::Result<void> checkPictureSize(int64_t width, int64_t height) {
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return base::fail("la imagen mide {}x{} píxeles y ningún lado puede pasar de {}", width, height,
                          kMaxPictureSide);
    // Both sides are at most 65535 here, so the int64 product cannot overflow.
    if (width * height > kMaxPicturePixels)
        return base::fail("la imagen mide {}x{} píxeles y el máximo es {} millones de píxeles", width, height,
                          kMaxPicturePixels / 1'000'000);
    return {};
}

base::Result<std::unique_ptr<Picture>> openPicture(std::string_view bytes, std::string_view format) {
    // An explicit word wins even when the bytes disagree, so the reader's own signature check
    // reports the mismatch. Any other word, such as "jpg", falls through to the signatures.
    if (format == "png") return openPng(bytes);
    if (format == "jpeg") return openJpeg(bytes);
    if (bytes.starts_with(kPngSignature)) return openPng(bytes);
    if (bytes.starts_with(kJpegSignature)) return openJpeg(bytes);
    return base::fail("formato de imagen desconocido");
}

}  // namespace escpos
