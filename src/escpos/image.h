// Raster printing: a base64 PNG or JPEG becomes one GS v 0 bit-image command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "escpos/picture.h"

namespace escpos {

// 384 dots is the printable width of 58 mm paper at 203 dpi.
inline constexpr int64_t kDefaultImageWidth = 384;
inline constexpr uint8_t kDefaultImageThreshold = 128;

// The GS v 0 command for the picture in `data` (base64, optionally a data URL). `format` is
// "png", "jpeg" or anything else to go by the data's signature; a maxWidth or threshold of
// 0 takes the default. The scaled picture is never built: each dot is read from the source row
// it samples, and the decoders hold one row at a time (an interlaced PNG or a progressive JPEG
// needs more, within kMaxDecoderMemory).
[[nodiscard]] base::Result<std::string> imageCommand(std::string_view data, std::string_view format,
                                                     int64_t maxWidth, uint8_t threshold);

// The picture's bytes: a data-URL prefix (up to the first comma) and surrounding white space
// are dropped, then standard base64 is tried and URL-safe base64 after it, both padded and
// both skipping CR and LF.
[[nodiscard]] base::Result<std::string> decodeImageData(std::string_view data);

struct RasterSize {
    int64_t width;
    int64_t height;
};

// The printed size: pictures wider than maxWidth shrink to it keeping their aspect ratio,
// narrower ones keep their size; nothing is ever enlarged.
[[nodiscard]] RasterSize rasterSize(int64_t srcWidth, int64_t srcHeight, int64_t maxWidth);

// Whether the pixel prints: its luminance is below the threshold. A transparent pixel never
// prints; a partly transparent one counts as darker, since its colour is premultiplied.
[[nodiscard]] bool isDark(Rgba64 colour, uint8_t threshold);

}  // namespace escpos
