// Decoded pictures for raster printing: PNG and JPEG readers that hand out pixel rows one by one.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace escpos {

// A hostile picture must not make the service decode without end or grow without bound:
// its header is checked against these before any pixel is decoded.
inline constexpr int64_t kMaxPictureSide = 65535;
// 50 megapixels is an 8000 x 6000 photo; decoding one takes well under a second.
inline constexpr int64_t kMaxPicturePixels = 50'000'000;
// What a decoder may hold at once: libjpeg's coefficients of a progressive JPEG, or the rows
// of an interlaced PNG that the raster samples. A 4000 x 3000 progressive JPEG without
// chroma subsampling needs 72 MB.
inline constexpr int64_t kMaxDecoderMemory = 80 << 20;
// Each scan of a progressive JPEG rereads the whole picture; real files have about ten.
inline constexpr int kMaxJpegScans = 100;

// One pixel as 16-bit channels premultiplied by alpha.
struct Rgba64 {
    uint32_t r, g, b, a;
};

// How a decoded row stores its pixels. 16-bit samples are big-endian, as PNG stores them.
enum class PixelLayout : uint8_t {
    gray8,
    grayAlpha8,
    rgb8,
    rgba8,
    gray16,
    grayAlpha16,
    rgb16,
    rgba16,
    // Adobe's CMYK as JPEG files carry it: every channel inverted, 255 meaning no ink.
    invertedCmyk8,
};

// One decoded row of the source; valid only during the call that receives it.
struct PixelRow {
    const uint8_t* data;
    PixelLayout layout;

    [[nodiscard]] Rgba64 at(int64_t x) const;
};

// Source rows wanted by the raster, ascending and distinct.
using RowList = std::vector<uint32_t>;
using RowSink = std::function<void(const PixelRow&)>;

// A picture whose header has been read and checked; its pixels are decoded by readRows.
class Picture {
public:
    virtual ~Picture() = default;
    [[nodiscard]] int64_t width() const { return width_; }
    [[nodiscard]] int64_t height() const { return height_; }
    // Decodes the whole picture, validating it to its end, and hands `sink` the rows listed
    // in `rows`, in order. Called once.
    [[nodiscard]] virtual base::Result<void> readRows(const RowList& rows, const RowSink& sink) = 0;

protected:
    int64_t width_ = 0;
    int64_t height_ = 0;
};

// The picture in `bytes` (which must outlive it): format "png" or "jpeg" names the decoder,
// any other word lets the data's signature choose.
[[nodiscard]] base::Result<std::unique_ptr<Picture>> openPicture(std::string_view bytes,
                                                                 std::string_view format);
[[nodiscard]] base::Result<std::unique_ptr<Picture>> openPng(std::string_view bytes);
[[nodiscard]] base::Result<std::unique_ptr<Picture>> openJpeg(std::string_view bytes);

// Refuses a size that could exhaust time or memory, before anything is decoded.
[[nodiscard]] base::Result<void> checkPictureSize(int64_t width, int64_t height);

// Runs one libpng or libjpeg call with `jump` as the place its error handler longjmps to.
// Only the library's C frames lie between the two, so the jump skips no C++ destructor;
// it returns false when the library gave up.
template <typename Call>
[[nodiscard]] bool survives(std::jmp_buf& jump, Call&& call) {
    if (setjmp(jump) != 0) return false;
    call();
    return true;
}

}  // namespace escpos
