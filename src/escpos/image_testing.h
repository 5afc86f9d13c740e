// PNG and JPEG writers for the raster tests and benchmarks: pictures made on the spot.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace escpos::testkit {

enum class PngColor { gray, grayAlpha, rgb, rgba, palette };

struct PngSpec {
    int width = 1;
    int height = 1;
    PngColor color = PngColor::rgba;
    int bitDepth = 8;
    bool interlaced = false;
    // Row-major raw samples at bitDepth, one per channel (palette pictures: the indices).
    std::vector<uint16_t> samples{};
    std::vector<std::array<uint8_t, 3>> palette{};
    std::vector<uint8_t> paletteAlpha{};                      // tRNS of a palette picture
    std::optional<std::array<uint16_t, 3>> transparentKey{};  // tRNS of gray (first value) or RGB
    // The header chunks and no pixel data, as a hostile file that claims a size it does not
    // have would be. The samples are ignored.
    bool headerOnly = false;
};

[[nodiscard]] std::string makePng(const PngSpec& spec);

// An 8-bit RGBA PNG of `pixel(x, y)`.
struct Rgba8 {
    uint8_t r, g, b, a;
};
[[nodiscard]] std::string makeRgbaPng(int width, int height, const std::function<Rgba8(int x, int y)>& pixel);

enum class JpegColor { gray, ycc, cmyk };

struct JpegSpec {
    int width = 1;
    int height = 1;
    JpegColor color = JpegColor::ycc;  // ycc takes RGB rows; cmyk takes Adobe's inverted CMYK
    int quality = 90;
    int hSampling = 2;  // luma sampling factors: 2x2 is 4:2:0, 2x1 is 4:2:2, 1x1 is 4:4:4
    int vSampling = 2;
    bool progressive = false;
    // A progressive script with one scan for every coefficient of every component (190 scans).
    bool scanPerCoefficient = false;
    int restartRows = 0;
    // Writes one row: width x channels samples.
    std::function<void(int y, uint8_t* row)> fillRow{};
};

// Written row by row: a large picture costs no more memory than its file.
[[nodiscard]] std::string makeJpeg(const JpegSpec& spec);

// A JPEG decoded whole, every row, with the settings the printer path uses.
struct DecodedJpeg {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> samples;
};
[[nodiscard]] DecodedJpeg decodeJpeg(std::string_view jpeg);

// A busy synthetic photo: gradients, a disc, thin lines and noise, the same on every run.
[[nodiscard]] Rgba8 scenePixel(int x, int y, int width, int height);
// The scene as a JPEG of spec's size, colour and coding (spec.fillRow is replaced): grey
// pictures take its green channel.
[[nodiscard]] std::string sceneJpeg(JpegSpec spec);
// The scene as an RGBA PNG whose alpha fades in from the left.
[[nodiscard]] std::string alphaScenePng(int width, int height);

// The GS v 0 command the printer path makes of `picture`, or "error: " and the error's text,
// so a comparison shows why a picture did not print.
[[nodiscard]] std::string printed(std::string_view picture, std::string_view format = "png",
                                  int64_t maxWidth = 0, uint8_t threshold = 0);

// The rows of a GS v 0 command as text, one character per bit ('#' prints), padding included,
// after checking that the header's sizes match the data that follows.
[[nodiscard]] std::vector<std::string> dots(std::string_view command);

[[nodiscard]] std::string toBase64(std::string_view bytes);

// Overwrites the frame size in a JPEG's SOF header.
[[nodiscard]] std::string withJpegSize(std::string jpeg, uint16_t width, uint16_t height);

// A file of testdata/raster, built into the binary so the tests read it the same under Wine.
[[nodiscard]] std::string_view goldenFile(std::string_view name);

}  // namespace escpos::testkit
