/*
 * Checks the ESC/POS Builder byte for byte. Each table case runs some Builder calls on a fresh
 * builder and compares the appended bytes, written as spaced hex, with the expected string.
 * Separate tests cover the QR store length, a picture added through PrintImage, and PrintImage
 * failures that must leave the job unchanged.
 */
#include "escpos/commands.h"

#include <string>

#include <gtest/gtest.h>

#include "byte_cases.h"

#include "escpos/image_testing.h"

namespace escpos {
namespace {

using testing_support::hexOf;
using Case = testing_support::CommandCase<Builder>;

// Each parameter is a Case carrying a test name, a lambda that writes commands, and the hex it
// must produce.
class EscposCommandTest : public testing::TestWithParam<Case> {};

TEST_P(EscposCommandTest, WritesExactBytes) {
    // A fresh builder per case means the expected hex is exactly what that case's calls append,
    // with nothing left over from other cases.
    Builder b = New();
    GetParam().write(b);
    // hexOf turns the bytes into spaced upper-case hex, so a failure shows which byte differs.
    EXPECT_EQ(hexOf(b.Bytes()), GetParam().want);
}

// The table fixes these rules. Size clamps each factor to 1..8 and puts width minus one in the
// high nibble, so Size(2, 3) gives 0x12. Align and OpenCashDrawer pass their values through
// unchecked. TextLn copies NUL, ESC and UTF-8 bytes unchanged. Feed(n) writes a space and LF n
// times. Separator with a count of zero or less writes only the LF. Barcode adds each missing
// asterisk once, so "123", "*123", "123*" and "*123*" send the same data.
INSTANTIATE_TEST_SUITE_P(
    Commands, EscposCommandTest,
    testing::Values(
        Case{"Init", [](Builder& b) { b.Init(); }, "1B 40"},
        Case{"CancelKanji", [](Builder& b) { b.CancelKanjiMode(); }, "1C 2E"},
        Case{"Latin1", [](Builder& b) { b.CharsetLatin1(); }, "1B 74 02"},
        Case{"Utf8", [](Builder& b) { b.CharsetUTF8(); }, "1B 74 FF"},
        Case{"BoldOnOff", [](Builder& b) { b.Bold(true), b.Bold(false); }, "1B 45 01 1B 45 00"},
        Case{"ItalicOnOff", [](Builder& b) { b.Italic(true), b.Italic(false); }, "1B 34 01 1B 34 00"},
        Case{"UnderlineThick", [](Builder& b) { b.Underline(2); }, "1B 2D 02"},
        Case{"InvertOnOff", [](Builder& b) { b.Invert(true), b.Invert(false); }, "1D 42 01 1D 42 00"},
        Case{"AlignUnchecked", [](Builder& b) { b.Align(5); }, "1B 61 05"},
        Case{"FontC", [](Builder& b) { b.Font(2); }, "1B 4D 02"},
        Case{"SizeZeroIsOne", [](Builder& b) { b.Size(0, 0); }, "1D 21 00"},
        Case{"SizeOne", [](Builder& b) { b.Size(1, 1); }, "1D 21 00"},
        Case{"SizeWidthHighNibble", [](Builder& b) { b.Size(2, 3); }, "1D 21 12"},
        Case{"SizeClampedToEight", [](Builder& b) { b.Size(9, 200); }, "1D 21 77"},
        Case{"SizeMaximum", [](Builder& b) { b.Size(8, 8); }, "1D 21 77"},
        Case{"TextLn", [](Builder& b) { b.TextLn("Hola"); }, "48 6F 6C 61 0A"},
        Case{"TextBytesUnchanged",
             [](Builder& b) { b.TextLn(std::string_view("a\0\xC3\xA9\x1B", 5)); }, "61 00 C3 A9 1B 0A"},
        Case{"EmptyTextLn", [](Builder& b) { b.TextLn(""); }, "0A"},
        Case{"Newline", [](Builder& b) { b.Newline(); }, "0A"},
        Case{"FeedZero", [](Builder& b) { b.Feed(0); }, ""},
        Case{"FeedTwo", [](Builder& b) { b.Feed(2); }, "20 0A 20 0A"},
        Case{"SeparatorZero", [](Builder& b) { b.Separator('-', 0); }, "0A"},
        Case{"SeparatorNegative", [](Builder& b) { b.Separator('-', -5); }, "0A"},
        Case{"SeparatorThree", [](Builder& b) { b.Separator('-', 3); }, "2D 2D 2D 0A"},
        Case{"SeparatorHighByte", [](Builder& b) { b.Separator(0xC4, 2); }, "C4 C4 0A"},
        Case{"CutFull", [](Builder& b) { b.CutFull(); }, "1D 56 00"},
        Case{"CutPartial", [](Builder& b) { b.CutPartial(); }, "1D 56 01"},
        Case{"CutFullFeed", [](Builder& b) { b.CutFullFeed(3); }, "1D 56 41 03"},
        Case{"CutPartialFeed", [](Builder& b) { b.CutPartialFeed(7); }, "1D 56 42 07"},
        Case{"Drawer", [](Builder& b) { b.OpenCashDrawer(0, 30, 30); }, "1B 70 00 1E 1E"},
        Case{"DrawerUnchanged", [](Builder& b) { b.OpenCashDrawer(7, 1, 255); }, "1B 70 07 01 FF"},
        Case{"Raw", [](Builder& b) { b.Raw(std::string_view("\x1B\x00\xFF", 3)); }, "1B 00 FF"},
        Case{"QRCode", [](Builder& b) { b.QRCode("ABC", 4, '1'); },
             "1D 28 6B 04 00 31 41 32 00 "
             "1D 28 6B 03 00 31 43 04 "
             "1D 28 6B 03 00 31 45 31 "
             "1D 28 6B 06 00 31 50 30 41 42 43 "
             "1D 28 6B 03 00 31 51 30"},
        Case{"QRSizeNotClamped", [](Builder& b) { b.QRCode("1", 0, '3'); },
             "1D 28 6B 04 00 31 41 32 00 "
             "1D 28 6B 03 00 31 43 00 "
             "1D 28 6B 03 00 31 45 33 "
             "1D 28 6B 04 00 31 50 30 31 "
             "1D 28 6B 03 00 31 51 30"},
        Case{"Barcode", [](Builder& b) { b.Barcode("123", 3, 80); },
             "1D 77 03 1D 68 50 1D 48 02 1D 6B 04 2A 31 32 33 2A 00"},
        Case{"BarcodeDelimited", [](Builder& b) { b.Barcode("*123*", 2, 10); },
             "1D 77 02 1D 68 0A 1D 48 02 1D 6B 04 2A 31 32 33 2A 00"},
        Case{"BarcodeStopOnly", [](Builder& b) { b.Barcode("123*", 3, 80); },
             "1D 77 03 1D 68 50 1D 48 02 1D 6B 04 2A 31 32 33 2A 00"},
        Case{"BarcodeStartOnly", [](Builder& b) { b.Barcode("*123", 3, 80); },
             "1D 77 03 1D 68 50 1D 48 02 1D 6B 04 2A 31 32 33 2A 00"},
        Case{"Appends", [](Builder& b) { b.Init(), b.TextLn("A"), b.CutFull(); }, "1B 40 41 0A 1D 56 00"}),
    [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// The QR store block's 16-bit length counts the data plus three function bytes and is written low
// byte first. For 300 bytes this gives 303, which is 0x012F, so the length bytes are 2F 01.
TEST(EscposBuilderTest, QRLengthCountsTheThreeFunctionBytes) {
    Builder b;
    b.QRCode(std::string(300, 'x'), 4, '1');
    // 303 = 0x012F: low byte first.
    const std::string store = "\x1D\x28\x6B\x2F\x01\x31\x50\x30";
    // The store block is found by its full header so the test does not depend on where the other
    // QR blocks sit.
    const size_t at = b.Bytes().find(store);
    // On a miss the whole job is printed in hex to show what was written instead.
    ASSERT_NE(at, std::string::npos) << hexOf(b.Bytes());
    // The 300 data bytes must follow that header unchanged.
    EXPECT_EQ(b.Bytes().substr(at + store.size(), 300), std::string(300, 'x'));
}

// With a 2 x 1 picture the default width leaves it unscaled. That gives one byte per row and one
// row, and only the black left dot sets the high bit, 0x80.
TEST(EscposBuilderTest, PrintImageAppendsOneRasterCommand) {
    // A 2 x 1 PNG, black then white, as the base64 a browser sends.
    const std::string png = testkit::makeRgbaPng(2, 1, [](int x, int) {
        return x == 0 ? testkit::Rgba8{0, 0, 0, 255} : testkit::Rgba8{255, 255, 255, 255};
    });
    Builder b;
    b.Init();
    // The data-URL prefix up to the comma is stripped before base64 decoding. A maxWidth and
    // threshold of 0 take the defaults.
    ASSERT_TRUE(b.PrintImage("data:image/png;base64," + testkit::toBase64(png), "png", 0, 0).has_value());
    // The raster command is appended after the earlier Init bytes, not in place of them.
    EXPECT_EQ(hexOf(b.Bytes()), "1B 40 1D 76 30 00 01 00 01 00 80");
}

// The three inputs fail at different stages: base64 decoding, PNG decoding, and the negative-width
// check.
TEST(EscposBuilderTest, PrintImageThatFailsLeavesTheJobAsItWas) {
    // A 64 x 64 gradient whose channels x * 4 and y * 4 stay within 0..252.
    const std::string png = testkit::makeRgbaPng(64, 64, [](int x, int y) {
        return testkit::Rgba8{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 0, 255};
    });
    // Cut near the end: every row the raster samples decodes before the file gives out.
    const std::string cutShort = testkit::toBase64(png.substr(0, png.size() - 12));
    struct Failing {
        std::string data, format;
        int64_t maxWidth;
    } cases[] = {{"no es base64", "png", 0}, {cutShort, "png", 0}, {testkit::toBase64(png), "png", -5}};
    for (const Failing& c : cases) {
        Builder b;
        b.Init();
        // After each failure the builder must hold only the Init bytes, so nothing from the
        // picture is half-written.
        EXPECT_FALSE(b.PrintImage(c.data, c.format, c.maxWidth, 0).has_value());
        EXPECT_EQ(hexOf(b.Bytes()), "1B 40");
    }
}

}  // namespace
}  // namespace escpos
