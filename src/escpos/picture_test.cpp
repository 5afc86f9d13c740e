// The PNG and JPEG paths of raster printing: every colour type, interlacing, row skipping,
// damaged and hostile files, and the same bytes on both targets.
#include "escpos/picture.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "escpos/image.h"
#include "escpos/image_testing.h"

namespace escpos {
namespace {

using testkit::JpegColor;
using testkit::JpegSpec;
using testkit::PngColor;
using testkit::PngSpec;
using testkit::Rgba8;

base::Result<std::string> raster(std::string_view picture, std::string_view format = "png",
                                 int64_t maxWidth = 0) {
    return imageCommand(testkit::toBase64(picture), format, maxWidth, 0);
}

// Every PNG colour type and depth: each picture is two pixels, and the expectation names which
// prints. Pairs sit on either side of the default threshold where they can.
TEST(RasterPictureTest, EveryPngColourTypeReadsAsPremultipliedColour) {
    struct Case {
        const char* name;
        PngSpec spec;
        const char* want;
    } cases[] = {
        {"gris 1 bit", {.width = 2, .color = PngColor::gray, .bitDepth = 1, .samples = {0, 1}}, "#."},
        {"gris 2 bits: 85 y 170",
         {.width = 2, .color = PngColor::gray, .bitDepth = 2, .samples = {1, 2}},
         "#."},
        {"gris 4 bits: 119 y 136",
         {.width = 2, .color = PngColor::gray, .bitDepth = 4, .samples = {7, 8}},
         "#."},
        {"gris 8 bits: 128 y 129", {.width = 2, .color = PngColor::gray, .samples = {128, 129}}, "#."},
        {"gris 16 bits: byte alto 128 y 129",
         {.width = 2, .color = PngColor::gray, .bitDepth = 16, .samples = {0x80FF, 0x8100}},
         "#."},
        // White at alpha 128 premultiplies to 255·257·128/255 = 32896, high byte 128: lum 127.
        {"gris y alfa 8 bits: blanco a alfa 128 y 129",
         {.width = 2, .color = PngColor::grayAlpha, .samples = {255, 128, 255, 129}},
         "#."},
        {"gris y alfa 16 bits",
         {.width = 2,
          .color = PngColor::grayAlpha,
          .bitDepth = 16,
          .samples = {0xFFFF, 0x8000, 0xFFFF, 0x8100}},
         "#."},
        {"RGB 8 bits: azul y amarillo",
         {.width = 2, .color = PngColor::rgb, .samples = {0, 0, 255, 255, 255, 0}},
         "#."},
        {"RGB 16 bits",
         {.width = 2, .color = PngColor::rgb, .bitDepth = 16, .samples = {0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0}},
         "#."},
        // Black at alpha 1 is still black once premultiplied, and alpha is not 0: it prints.
        {"RGBA 8 bits: transparente y negro a alfa 1",
         {.width = 2, .color = PngColor::rgba, .samples = {0, 0, 0, 0, 0, 0, 0, 1}},
         ".#"},
        {"RGBA 16 bits",
         {.width = 2,
          .color = PngColor::rgba,
          .bitDepth = 16,
          .samples = {0xFFFF, 0xFFFF, 0xFFFF, 0x8000, 0xFFFF, 0xFFFF, 0xFFFF, 0x8100}},
         "#."},
        {"paleta",
         {.width = 2, .color = PngColor::palette, .samples = {1, 0}, .palette = {{255, 255, 255}, {0, 0, 0}}},
         "#."},
        {"paleta de 2 bits",
         {.width = 2,
          .color = PngColor::palette,
          .bitDepth = 2,
          .samples = {1, 2},
          .palette = {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
         "#."},
        {"paleta con tRNS",
         {.width = 2,
          .color = PngColor::palette,
          .samples = {0, 1},
          .palette = {{0, 0, 0}, {0, 0, 0}},
          .paletteAlpha = {0}},
         ".#"},
        // An index past the palette reads as opaque black.
        {"índice fuera de la paleta",
         {.width = 2, .color = PngColor::palette, .samples = {0, 5}, .palette = {{255, 255, 255}}},
         ".#"},
        {"gris con color transparente",
         {.width = 2,
          .color = PngColor::gray,
          .samples = {0, 1},
          .transparentKey = std::array<uint16_t, 3>{0, 0, 0}},
         ".#"},
        {"gris 16 bits con color transparente",
         {.width = 2,
          .color = PngColor::gray,
          .bitDepth = 16,
          .samples = {0x1234, 0x1235},
          .transparentKey = std::array<uint16_t, 3>{0x1234, 0, 0}},
         ".#"},
        {"RGB con color transparente",
         {.width = 2,
          .color = PngColor::rgb,
          .samples = {0, 0, 0, 0, 0, 1},
          .transparentKey = std::array<uint16_t, 3>{0, 0, 0}},
         ".#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testkit::dots(testkit::printed(testkit::makePng(c.spec))),
                  std::vector<std::string>{std::string(c.want) + "......"});
    }
}

TEST(RasterPictureTest, InterlacedPngPrintsLikeTheSamePictureNotInterlaced) {
    for (const auto& [width, height] : {std::pair{203, 157}, std::pair{1, 1}, std::pair{9, 2}}) {
        PngSpec spec{.width = width, .height = height, .color = PngColor::rgba};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgba8 p = testkit::scenePixel(x, y, width, height);
                spec.samples.insert(spec.samples.end(),
                                    {p.r, p.g, p.b, static_cast<uint16_t>((x * 7 + y) % 256)});
            }
        const std::string plain = testkit::makePng(spec);
        spec.interlaced = true;
        const std::string interlaced = testkit::makePng(spec);
        for (const int64_t maxWidth : {0, 64, 2}) {
            SCOPED_TRACE(fmt::format("{}x{} a {}", width, height, maxWidth));
            EXPECT_EQ(testkit::printed(interlaced, "png", maxWidth),
                      testkit::printed(plain, "png", maxWidth));
        }
    }
}

// --- JPEG ----------------------------------------------------------------------------------

// Left half black, right half white, on whole 8x8 blocks so the edges survive compression.
TEST(RasterPictureTest, JpegColourSpacesPrintTheirDarkHalf) {
    struct Case {
        const char* name;
        JpegColor color;
        std::vector<uint8_t> dark, light;  // one pixel's samples
    } cases[] = {
        {"gris", JpegColor::gray, {0}, {255}},
        {"color: rojo y amarillo", JpegColor::ycc, {255, 0, 0}, {255, 255, 0}},
        // Adobe's CMYK is inverted: black ink 0 means full black, 255 no ink at all.
        {"CMYK invertido", JpegColor::cmyk, {255, 255, 255, 0}, {255, 255, 255, 255}},
        {"CMYK invertido, cian sobre blanco", JpegColor::cmyk, {255, 255, 255, 0}, {0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegSpec spec{.width = 32, .height = 16, .color = c.color, .quality = 100};
        spec.fillRow = [&](int, uint8_t* row) {
            for (int x = 0; x < 32; ++x) {
                const auto& px = x < 16 ? c.dark : c.light;
                std::copy(px.begin(), px.end(), row + x * px.size());
            }
        };
        const auto rows = testkit::dots(testkit::printed(testkit::makeJpeg(spec), "jpeg"));
        ASSERT_EQ(rows.size(), 16u);
        for (const std::string& row : rows) EXPECT_EQ(row, std::string(16, '#') + std::string(16, '.'));
    }
}

// libjpeg skips the rows the raster does not sample. The oracle decodes every row, stores
// the pixels losslessly as PNG and prints that: the two must agree to the bit. At 96 dots
// whole iMCU rows are skipped; at 384 mostly single rows within one.
TEST(RasterPictureTest, JpegWithSkippedRowsPrintsLikeItsFullyDecodedPixels) {
    struct Case {
        const char* name;
        JpegSpec spec;
    } cases[] = {
        {"4:2:0", {.width = 501, .height = 377}},
        {"4:2:2", {.width = 420, .height = 317, .vSampling = 1}},
        {"4:4:4", {.width = 433, .height = 299, .hSampling = 1, .vSampling = 1}},
        {"gris", {.width = 500, .height = 375, .color = JpegColor::gray}},
        {"progresivo", {.width = 450, .height = 301, .progressive = true}},
        {"reinicios cada 2 filas de MCU", {.width = 600, .height = 403, .restartRows = 2}},
    };
    for (const Case& c : cases) {
        const std::string jpeg = testkit::sceneJpeg(c.spec);
        const testkit::DecodedJpeg decoded = testkit::decodeJpeg(jpeg);
        PngSpec png{.width = decoded.width,
                    .height = decoded.height,
                    .color = decoded.channels == 1 ? PngColor::gray : PngColor::rgb};
        png.samples.assign(decoded.samples.begin(), decoded.samples.end());
        const std::string lossless = testkit::makePng(png);
        for (const auto& [maxWidth, threshold] : {std::pair<int64_t, uint8_t>{384, 0}, {96, 200}}) {
            SCOPED_TRACE(fmt::format("{} a {} puntos", c.name, maxWidth));
            EXPECT_EQ(testkit::printed(jpeg, "jpeg", maxWidth, threshold),
                      testkit::printed(lossless, "png", maxWidth, threshold));
        }
    }
}

TEST(RasterPictureTest, FormatWordChoosesTheDecoderOrTheSignatureDoes) {
    const std::string png = testkit::makeRgbaPng(8, 2, [](int, int) { return Rgba8{0, 0, 0, 255}; });
    const std::string jpeg = testkit::sceneJpeg({.width = 8, .height = 2});
    struct Case {
        const char* format;
        const std::string* picture;
        const char* error;  // empty when it prints
    } cases[] = {
        {"png", &png, ""},
        {"jpeg", &jpeg, ""},
        {"jpg", &jpeg, ""},
        {"", &png, ""},
        {"gif", &png, ""},
        {"PNG", &jpeg, ""},
        {"png", &jpeg, "error al decodificar imagen: no es un PNG"},
        {"jpeg", &png, "error al decodificar imagen: no es un JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} con {}", c.format, c.picture == &png ? "PNG" : "JPEG"));
        const auto got = raster(*c.picture, c.format);
        ASSERT_EQ(got.has_value(), *c.error == '\0') << (got.has_value() ? "" : got.error().text());
        if (!got.has_value()) {
            EXPECT_EQ(got.error().text(), c.error);
        }
    }
    const auto gif = raster("GIF89a\x01\x00\x01\x00", "jpg");
    ASSERT_FALSE(gif.has_value());
    EXPECT_EQ(gif.error().text(), "error al decodificar imagen: formato de imagen desconocido");
}

// --- Hostile pictures ----------------------------------------------------------------------

std::string cut(std::string bytes, size_t size) { return bytes.substr(0, size); }

std::string headerOnlyPng(int width, int height, PngColor color = PngColor::rgba, int depth = 8,
                          bool interlaced = false) {
    return testkit::makePng({.width = width,
                             .height = height,
                             .color = color,
                             .bitDepth = depth,
                             .interlaced = interlaced,
                             .headerOnly = true});
}

// Damage anywhere in the file: the picture prints or fails with a decoder's reason, and the
// process survives the libraries' error exits.
TEST(RasterPictureTest, DamagedBytesNeverEscapeAsACrash) {
    const std::pair<std::string, const char*> pictures[] = {
        {testkit::alphaScenePng(97, 61), "png"},
        {testkit::sceneJpeg({.width = 97, .height = 61}), "jpeg"},
        {testkit::sceneJpeg({.width = 97, .height = 61, .progressive = true}), "jpeg"},
    };
    for (const auto& [picture, format] : pictures) {
        for (size_t at = 0; at < picture.size(); at += std::max<size_t>(1, picture.size() / 300)) {
            std::string damaged = picture;
            damaged[at] = static_cast<char>(damaged[at] ^ 0xA5);
            const auto got = raster(damaged, format);
            if (!got.has_value()) {
                EXPECT_TRUE(got.error().text().starts_with("error al decodificar imagen: "))
                    << format << " byte " << at << ": " << got.error().text();
            }
        }
    }
}

TEST(RasterPictureTest, BrokenAndHostilePicturesFailWithTheirReason) {
    const std::string png = testkit::alphaScenePng(64, 48);
    const std::string jpeg = testkit::sceneJpeg({.width = 64, .height = 48});
    std::string badCrc = png;
    badCrc[29] ^= 0x55;  // the last byte of IHDR's CRC
    const std::string progressive = testkit::sceneJpeg({.width = 64, .height = 48, .progressive = true});
    // At 20 dots the last row sampled lies far above the end of the data.
    const std::string tall = testkit::sceneJpeg({.width = 1000, .height = 800});
    struct Case {
        const char* name;
        std::string picture;
        const char* format;
        std::string error;
        int64_t maxWidth = 0;
    } cases[] = {
        {"PNG cortado en IHDR", cut(png, 20), "png", "el PNG está incompleto"},
        {"PNG cortado en IDAT", cut(png, png.size() / 2), "png", "el PNG está incompleto"},
        {"PNG sin IEND", cut(png, png.size() - 12), "png", "el PNG está incompleto"},
        {"PNG de 5 bytes", cut(png, 5), "png", "no es un PNG"},
        {"PNG con el CRC de IHDR cambiado", badCrc, "png", "PNG invalido: IHDR: CRC error"},
        {"PNG de 100000x100000", headerOnlyPng(100000, 100000), "png",
         "la imagen mide 100000x100000 píxeles y ningún lado puede pasar de 65535"},
        // Not scaled, it would also need more rows than GS v 0 can count.
        {"PNG de 100x70000", headerOnlyPng(100, 70000), "png",
         "la imagen mide 100x70000 píxeles y ningún lado puede pasar de 65535"},
        {"PNG de 10000x10000", headerOnlyPng(10000, 10000), "png",
         "la imagen mide 10000x10000 píxeles y el máximo es 50 millones de píxeles"},
        // 384 x 30000 rows of 16-bit RGBA, all sampled: 92 MB held until the last pass.
        {"PNG entrelazado enorme", headerOnlyPng(384, 30000, PngColor::rgba, 16, true), "png",
         "el PNG entrelazado necesita 87 MB y el máximo es 80 MB"},
        {"JPEG cortado en la cabecera", cut(jpeg, 100), "jpeg", "el JPEG está incompleto"},
        {"JPEG cortado en los datos", cut(jpeg, jpeg.size() / 2), "jpeg", "el JPEG está incompleto"},
        {"JPEG sin EOI", cut(jpeg, jpeg.size() - 2), "jpeg", "el JPEG está incompleto"},
        {"JPEG cortado tras la última fila que se imprime", cut(tall, tall.size() - tall.size() / 40), "jpeg",
         "el JPEG está incompleto", 20},
        {"JPEG vacío", "", "jpeg", "no es un JPEG"},
        {"JPEG de 65000x65000", testkit::withJpegSize(jpeg, 65000, 65000), "jpeg",
         "la imagen mide 65000x65000 píxeles y el máximo es 50 millones de píxeles"},
        {"JPEG de 65535 de ancho", testkit::withJpegSize(jpeg, 65535, 8), "jpeg",
         "JPEG invalido: Maximum supported image dimension is 65500 pixels"},
        // Baseline data streams through a row buffer: the data runs out, not the memory.
        {"JPEG de 7000x7000 con datos de 64x48", testkit::withJpegSize(jpeg, 7000, 7000), "jpeg",
         "el JPEG está incompleto"},
        // A progressive file keeps every coefficient: 7000 x 7000 at 4:2:0 would need 147 MB.
        {"JPEG progresivo de 7000x7000", testkit::withJpegSize(progressive, 7000, 7000), "jpeg",
         "el JPEG necesita más de 80 MB para decodificarse"},
        {"JPEG de 190 barridos", testkit::sceneJpeg({.width = 16, .height = 16, .scanPerCoefficient = true}),
         "jpeg", "el JPEG progresivo tiene más de 100 barridos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = raster(c.picture, c.format, c.maxWidth);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().text(), "error al decodificar imagen: " + c.error);
    }
}

// --- Same bytes on every target -----------------------------------------------------------

// The golden files were printed once on Linux with Debian's libpng and libjpeg-turbo (SIMD);
// the Windows build decodes with its own static copies, built without SIMD. They were made with
// bench's raster_tool: "jpeg 500 180 scene.jpg [progresivo]", "png 97 61 alpha.png", then
// "print PICTURE FORMAT WIDTH OUT" for each .bin.
TEST(RasterPictureTest, GoldenPicturesGiveTheSameBytesOnEveryTarget) {
    struct Case {
        const char* picture;
        const char* format;
        const char* want;
        int64_t maxWidth;
    } cases[] = {
        {"scene.jpg", "jpeg", "scene_jpg_384.bin", 384},
        {"scene_progressive.jpg", "jpeg", "scene_progressive_jpg_384.bin", 384},
        {"alpha.png", "png", "alpha_png.bin", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        const std::string_view picture = testkit::goldenFile(c.picture);
        const std::string_view want = testkit::goldenFile(c.want);
        ASSERT_FALSE(picture.empty());
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(testkit::printed(picture, c.format, c.maxWidth), want);
    }
}

}  // namespace
}  // namespace escpos
