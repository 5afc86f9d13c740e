/*
 * Tests raster printing from outside. They check the printed size and the GS v 0 header, dot
 * packing and zero padding, nearest-neighbour sampling, the darkness rule and its default
 * threshold, and every accepted base64 text form. PNGs are generated in memory, run through
 * imageCommand, and read back as rows of '#' and '.' with testkit::dots.
 */
#include "escpos/image.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "byte_cases.h"

#include "escpos/image_testing.h"

namespace escpos {
namespace {

using testing_support::hexOf;
using testkit::Rgba8;

// Opaque black and white, the two colours most cases use for dots that must print and must not.
constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kWhite{255, 255, 255, 255};

// Every pixel gets the same colour, so every dot of the output carries the same value.
std::string solidPng(int width, int height, Rgba8 colour) {
    return testkit::makeRgbaPng(width, height, [colour](int, int) { return colour; });
}

// --- Size, header and padding ---------------------------------------------------------------

TEST(RasterSizeTest, ShrinksToMaxWidthAndNeverEnlarges) {
    // Each case gives the source size, the max width, and the expected printed width and height.
    struct Case {
        int64_t srcW, srcH, maxWidth, wantW, wantH;
    } cases[] = {
        {100, 50, 384, 100, 50},  // narrower: printed as it is
        {384, 10, 384, 384, 10},  // exactly the width: not scaled
        {800, 600, 384, 384, 288},
        {385, 1, 384, 384, 1},    // 384/385 = 0.997 rounds to 1
        {4, 5, 2, 2, 3},          // 2/4 x 5 = 2.5 rounds away from zero
        {10000, 1, 384, 384, 0},  // 0.0384 rounds to no row at all
        {4000, 3000, 576, 576, 432},
    };
    // SCOPED_TRACE labels any failure with the source size and width.
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{} a {}", c.srcW, c.srcH, c.maxWidth));
        const RasterSize got = rasterSize(c.srcW, c.srcH, c.maxWidth);
        EXPECT_EQ(got.width, c.wantW);
        EXPECT_EQ(got.height, c.wantH);
    }
}

// Header bytes 4-5 are bytes per row and bytes 6-7 are rows, both little-endian. For 800 x 600
// that is 0x30 = 48 bytes (384 dots) by 0x0120 = 288 rows. For 600 x 20 at 576 it is 0x48 = 72
// bytes by 19 rows.
TEST(RasterImageTest, BlackPictureFillsItsWidthAndPadsTheLastByteWithZeros) {
    struct Case {
        int width, height;
        int64_t maxWidth;
        std::string header;
        int dotsWide;
    } cases[] = {
        {100, 50, 0, "1D 76 30 00 0D 00 32 00", 100},   // 13 bytes a row, the last 4 bits empty
        {800, 600, 0, "1D 76 30 00 30 00 20 01", 384},  // 384 x 288
        {385, 1, 0, "1D 76 30 00 30 00 01 00", 384},
        {9, 3, 0, "1D 76 30 00 02 00 03 00", 9},
        {1, 1, 0, "1D 76 30 00 01 00 01 00", 1},
        {600, 20, 576, "1D 76 30 00 48 00 13 00", 576},  // 576/600 x 20 = 19.2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{}", c.width, c.height));
        const std::string command = testkit::printed(solidPng(c.width, c.height, kBlack), "png", c.maxWidth);
        EXPECT_EQ(hexOf(command.substr(0, 8)), c.header);
        // For 100 dots: (100 + 7) / 8 = 13 bytes, so the last 4 of the 104 bits must stay clear.
        const size_t rowBytes = (c.dotsWide + 7) / 8;
        const std::string row = std::string(c.dotsWide, '#') + std::string(rowBytes * 8 - c.dotsWide, '.');
        // Every row must have all dots set up to the width and zeros after, and ASSERT stops at
        // the first bad row.
        for (const std::string& got : testkit::dots(command)) ASSERT_EQ(got, row);
    }
}

TEST(RasterImageTest, TransparentPictureSendsHeaderAndEmptyRows) {
    // A 20 x 3 picture at alpha 0 gives 3 bytes per row, 3 rows and 9 zero bytes after the 8-byte
    // header.
    const std::string command = testkit::printed(solidPng(20, 3, Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(hexOf(command), "1D 76 30 00 03 00 03 00 00 00 00 00 00 00 00 00 00");
}

// Sampling 5 source pixels down to 2 puts output column 1 at source 2.5 and output row 1
// at source 2.5; halves round away from zero, so only pixel (3, 3) is seen there.
TEST(RasterImageTest, NearestNeighbourRoundsHalvesAwayFromZero) {
    // Output column 1 samples round(1 * 5 / 2) = round(2.5) = 3, and row 1 likewise samples 3. Row
    // and column 0 sample 0.
    const std::string picture =
        testkit::makeRgbaPng(5, 5, [](int x, int y) { return x == 3 && y == 3 ? kBlack : kWhite; });
    EXPECT_EQ(testkit::dots(testkit::printed(picture, "png", 2)),
              (std::vector<std::string>{"........", ".#......"}));
    // Pixel (2, 2) is never sampled at this scale, so both output rows come out blank.
    const std::string atTwo =
        testkit::makeRgbaPng(5, 5, [](int x, int y) { return x == 2 && y == 2 ? kBlack : kWhite; });
    EXPECT_EQ(testkit::dots(testkit::printed(atTwo, "png", 2)),
              (std::vector<std::string>{"........", "........"}));
}

TEST(RasterImageTest, NegativeWidthIsRefused) {
    // The width is rejected before the data is decoded, and the error text carries the value.
    const auto r = imageCommand(testkit::toBase64(solidPng(2, 2, kBlack)), "png", -1, 0);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "el ancho máximo de la imagen no puede ser negativo: -1");
}

// --- Darkness ---------------------------------------------------------------------------------

TEST(RasterDarknessTest, LuminanceIsTruncatedAndComparedBelowThreshold) {
    // Repeating the byte in both halves (v * 0x101) makes v the high byte, which is all that
    // isDark reads.
    auto grey = [](uint32_t v) { return Rgba64{v * 0x101, v * 0x101, v * 0x101, 0xFFFF}; };
    // The threshold is strict: a luminance equal to it does not print. The blue case gives 0.114 *
    // 255 = 29.07, which truncates to 29, below 30.
    struct Case {
        const char* name;
        Rgba64 colour;
        uint8_t threshold;
        bool dark;
    } cases[] = {
        {"white is never dark", grey(255), 255, false},
        {"black is dark at 1", grey(0), 1, true},
        {"100 at 100", grey(100), 100, false},
        {"100 at 101", grey(100), 101, true},
        // 0.299·128 + 0.587·128 + 0.114·128 is 127.99999999999999 in double: lum 127.
        {"128 at 128", grey(128), 128, true},
        {"129 at 129", grey(129), 129, false},
        {"blue", Rgba64{0, 0, 0xFFFF, 0xFFFF}, 30, true},           // lum 29
        {"yellow", Rgba64{0xFFFF, 0xFFFF, 0, 0xFFFF}, 225, false},  // lum 225
        {"only the high byte counts", Rgba64{0x80FF, 0x80FF, 0x80FF, 0xFFFF}, 128, true},
        {"transparent black", Rgba64{0, 0, 0, 0}, 255, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isDark(c.colour, c.threshold), c.dark) << c.name;
}

// A threshold of 0 takes the default 128, so grey 127 prints and grey 200 does not. Grey 100 at
// 100 is not below the threshold, so it stays blank.
TEST(RasterImageTest, ThresholdZeroMeansDefault) {
    struct Case {
        uint8_t grey, threshold;
        bool dark;
    } cases[] = {
        {0, 0, true}, {127, 0, true}, {200, 0, false}, {255, 255, false}, {254, 255, true}, {100, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("gris {} umbral {}", c.grey, c.threshold));
        const std::string command =
            testkit::printed(solidPng(1, 1, Rgba8{c.grey, c.grey, c.grey, 255}), "png", 0, c.threshold);
        // A 1 x 1 picture gives one byte per row, so only the high bit can be set.
        EXPECT_EQ(testkit::dots(command), std::vector<std::string>{c.dark ? "#......." : "........"});
    }
}

// --- Text forms and formats ------------------------------------------------------------

TEST(ImageDataTest, EveryAcceptedFormOfTheTextGivesTheSameBytes) {
    // The alpha scene has a horizontal alpha ramp and enough detail to exercise many base64
    // letters.
    const std::string picture = testkit::alphaScenePng(64, 48);
    const std::string standard = testkit::toBase64(picture);
    // Without a '+' or '/' in the text, the URL-safe form would equal the standard one and prove
    // nothing.
    ASSERT_NE(standard.find_first_of("+/"), std::string::npos) << "the URL-safe form would be the same text";
    std::string urlSafe = standard;
    for (char& ch : urlSafe) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch;
    std::string wrapped;
    // Wraps the text at 76 letters with CRLF, which the decoder skips.
    for (size_t i = 0; i < standard.size(); i += 76) wrapped += standard.substr(i, 76) + "\r\n";
    // Covers prefixes on both alphabets, surrounding white space removed by trimming, and a
    // wrapped body after a prefix and spaces.
    const std::string forms[] = {
        urlSafe, "data:image/png;base64," + standard, "data:image/png;base64," + urlSafe,
        wrapped, " \t\n" + standard + "\n ",          "data:image/png;base64,  " + wrapped,
    };
    // The reference is the plain standard base64 with no prefix.
    const std::string want = testkit::printed(picture);
    for (const std::string& form : forms) {
        SCOPED_TRACE(form.substr(0, 40));
        const auto got = imageCommand(form, "png", 0, 0);
        ASSERT_TRUE(got.has_value()) << got.error().text();
        EXPECT_EQ(*got, want);
    }
}

// Errors give the byte offset where decoding stopped, counted in the text after the prefix is
// stripped and the text is trimmed. A short last group is reported at the byte where that group
// starts.
TEST(ImageDataTest, Base64Decoding) {
    struct Case {
        const char* text;
        const char* want;  // bytes, or the error text
        bool ok;
    } cases[] = {
        {"QUJD", "ABC", true},
        {"QUI=", "AB", true},
        {"QQ==", "A", true},
        {"QUJD\r\nQUJD", "ABCABC", true},
        {"QQ=\n=\r\n", "A", true},
        {"", "", true},
        {"+/+/", "\xFB\xFF\xBF", true},
        {"-_-_", "\xFB\xFF\xBF", true},  // URL-safe after the standard alphabet fails
        {"no es base64", "dato ilegal en el byte 2", false},
        {"QUI", "dato ilegal en el byte 0", false},       // a group cut short
        {"QUJD=", "dato ilegal en el byte 4", false},     // padding that begins a group
        {"QQ=A", "dato ilegal en el byte 3", false},      // a letter after padding
        {"QQ==QUJD", "dato ilegal en el byte 4", false},  // text after the end
        // Mixed alphabets fail both ways; the message is the URL-safe decoder's.
        {"a_b+", "dato ilegal en el byte 3", false},
    };
    // Each case holds either the decoded bytes or the exact error text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = decodeImageData(c.text);
        ASSERT_EQ(got.has_value(), c.ok);
        EXPECT_EQ(c.ok ? *got : got.error().text(), c.want);
    }
    // imageCommand prefixes decode errors with "base64 invalido: ", keeping the decoder's own
    // text.
    const auto wrapped = imageCommand("QUI", "png", 0, 0);
    ASSERT_FALSE(wrapped.has_value());
    EXPECT_EQ(wrapped.error().text(), "base64 invalido: dato ilegal en el byte 0");
}

}  // namespace
}  // namespace escpos
