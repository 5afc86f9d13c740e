/*
 * Fixes the exact Star Line Mode bytes each Builder method writes. Most checks are a table of
 * named cases, each writing into a fresh builder and comparing a hex dump. Separate tests sweep
 * the barcode mode byte across widths, check the QR length field for content longer than 255
 * bytes, and confirm that PrintImage fails without touching the buffer.
 */
#include "starline/commands.h"

#include <string>

#include <gtest/gtest.h>

#include "byte_cases.h"

namespace starline {
namespace {

using testing_support::hexOf;
using Case = testing_support::CommandCase<Builder>;

class StarCommandTest : public testing::TestWithParam<Case> {};

// Each case starts from New(), so the expected hex holds only that case's own bytes.
TEST_P(StarCommandTest, WritesExactBytes) {
    Builder b = New();
    GetParam().write(b);
    EXPECT_EQ(hexOf(b.Bytes()), GetParam().want);
}

// The model-select command that opens every QR case.
constexpr const char* qrHead = "1B 1D 79 53 30 02 ";

// Worked values: Size(2, 3) gives 02 01 because height comes first and each factor drops by one.
// Size(7, 0) clamps width to 6 and height to 1, giving 00 05. A drawer time of 30 units becomes
// 2*30/10 = 6. A time of 1 becomes 0 and is raised to 01. 255 and 128 give 51 and 25 (33 and 19 in
// hex) with no overflow, because the arithmetic is done in int. Barcode height 0 becomes 80,
// written 50.
INSTANTIATE_TEST_SUITE_P(
    Commands, StarCommandTest,
    testing::Values(
        Case{"Init", [](Builder& b) { b.Init(); }, "1B 40"},
        Case{"Latin1", [](Builder& b) { b.CharsetLatin1(); }, "1B 1D 74 04"},
        Case{"BoldOnOff", [](Builder& b) { b.Bold(true), b.Bold(false); }, "1B 45 1B 46"},
        Case{"InvertOnOff", [](Builder& b) { b.Invert(true), b.Invert(false); }, "1B 34 1B 35"},
        Case{"UnderlineOff", [](Builder& b) { b.Underline(0); }, "1B 2D 00"},
        Case{"UnderlineAnyIsOn", [](Builder& b) { b.Underline(2), b.Underline(255); }, "1B 2D 01 1B 2D 01"},
        Case{"AlignRight", [](Builder& b) { b.Align(2); }, "1B 1D 61 02"},
        Case{"AlignOutOfRangeIsLeft", [](Builder& b) { b.Align(3), b.Align(255); }, "1B 1D 61 00 1B 1D 61 00"},
        Case{"SizeOne", [](Builder& b) { b.Size(1, 1); }, "1B 69 00 00"},
        Case{"SizeHeightFirst", [](Builder& b) { b.Size(2, 3); }, "1B 69 02 01"},
        Case{"SizeClamped", [](Builder& b) { b.Size(7, 0); }, "1B 69 00 05"},
        Case{"SizeMaximum", [](Builder& b) { b.Size(6, 255); }, "1B 69 05 05"},
        Case{"TextBytesUnchanged",
             [](Builder& b) { b.TextLn(std::string_view("a\0\xC3\xA9", 4)); }, "61 00 C3 A9 0A"},
        Case{"Newline", [](Builder& b) { b.Newline(); }, "0A"},
        Case{"FeedZero", [](Builder& b) { b.Feed(0); }, ""},
        Case{"FeedTwo", [](Builder& b) { b.Feed(2); }, "20 0A 20 0A"},
        Case{"SeparatorZero", [](Builder& b) { b.Separator('-', 0); }, "0A"},
        Case{"SeparatorThree", [](Builder& b) { b.Separator('=', 3); }, "3D 3D 3D 0A"},
        Case{"CutFull", [](Builder& b) { b.CutFull(); }, "1B 64 00"},
        Case{"CutPartial", [](Builder& b) { b.CutPartial(); }, "1B 64 01"},
        Case{"CutFeedIgnoresLength", [](Builder& b) { b.CutFullFeed(9), b.CutPartialFeed(0); }, "1B 64 02 1B 64 03"},
        Case{"DrawerDefaults", [](Builder& b) { b.OpenCashDrawer(0, 30, 30); }, "1B 07 06 06 07"},
        Case{"DrawerPinOne", [](Builder& b) { b.OpenCashDrawer(1, 200, 200); }, "1A"},
        Case{"DrawerOtherPinIsDeviceOne", [](Builder& b) { b.OpenCashDrawer(2, 30, 30); }, "1B 07 06 06 07"},
        Case{"DrawerShortPulseRaisedToOne", [](Builder& b) { b.OpenCashDrawer(0, 1, 9); }, "1B 07 01 01 07"},
        Case{"DrawerLongPulseNoOverflow", [](Builder& b) { b.OpenCashDrawer(0, 255, 128); }, "1B 07 33 19 07"},
        Case{"Raw", [](Builder& b) { b.Raw(std::string_view("\x1B\x00\xFF", 3)); }, "1B 00 FF"},
        Case{"QRCode", [](Builder& b) { b.QRCode("ABC", 4, '1'); },
             std::string(qrHead) + "1B 1D 79 53 31 01 1B 1D 79 53 32 04 1B 1D 79 44 31 00 03 00 41 42 43 1B 1D 79 50"},
        Case{"QRSizeZeroIsOne", [](Builder& b) { b.QRCode("A", 0, '3'); },
             std::string(qrHead) + "1B 1D 79 53 31 03 1B 1D 79 53 32 01 1B 1D 79 44 31 00 01 00 41 1B 1D 79 50"},
        Case{"QRSizeCappedAtEight", [](Builder& b) { b.QRCode("A", 9, '0'); },
             std::string(qrHead) + "1B 1D 79 53 31 00 1B 1D 79 53 32 08 1B 1D 79 44 31 00 01 00 41 1B 1D 79 50"},
        Case{"QRRawLevelKept", [](Builder& b) { b.QRCode("A", 4, 2); },
             std::string(qrHead) + "1B 1D 79 53 31 02 1B 1D 79 53 32 04 1B 1D 79 44 31 00 01 00 41 1B 1D 79 50"},
        Case{"QRUnknownLevelIsM", [](Builder& b) { b.QRCode("A", 4, '4'); },
             std::string(qrHead) + "1B 1D 79 53 31 01 1B 1D 79 53 32 04 1B 1D 79 44 31 00 01 00 41 1B 1D 79 50"},
        Case{"BarcodeDefaults", [](Builder& b) { b.Barcode("*123*", 3, 80); }, "1B 62 04 02 02 50 31 32 33 1E"},
        Case{"BarcodeEveryAsteriskRemoved", [](Builder& b) { b.Barcode("1*2**", 3, 80); }, "1B 62 04 02 02 50 31 32 1E"},
        Case{"BarcodeHeightZeroIs80", [](Builder& b) { b.Barcode("1", 3, 0); }, "1B 62 04 02 02 50 31 1E"},
        Case{"BarcodeHeightKept", [](Builder& b) { b.Barcode("1", 3, 255); }, "1B 62 04 02 02 FF 31 1E"}),
    [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Reads byte 4, the mode after ESC b 4 2. Width 2 gives 1, 3 gives 2, 4 to 6 cap at 3, and
// anything outside 2..6 falls back to 2.
TEST(StarBuilderTest, BarcodeModeFollowsWidth) {
    const struct {
        uint8_t width;
        uint8_t mode;
    } cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 3}, {7, 2}, {9, 2}, {255, 2}};
    for (const auto& c : cases) {
        Builder b;
        b.Barcode("1", c.width, 80);
        EXPECT_EQ(static_cast<uint8_t>(b.Bytes().at(4)), c.mode) << "width " << int(c.width);
    }
}

TEST(StarBuilderTest, QRLengthCountsContentOnly) {
    Builder b;
    // 300 bytes need both length bytes: nL = 300 % 256 = 44 and nH = 300 / 256 = 1.
    b.QRCode(std::string(300, 'x'), 4, '1');
    // 300 = 0x012C, low byte first; no extra bytes counted, unlike ESC/POS.
    const std::string data =
        std::string("\x1B\x1D\x79\x44\x31\x00\x2C\x01", 8) + std::string(300, 'x') + "\x1B\x1D\x79\x50";
    // Only the tail is compared; on failure the message shows the first 40 bytes, where the setup
    // commands are.
    EXPECT_TRUE(b.Bytes().ends_with(data)) << hexOf(b.Bytes().substr(0, 40));
}

TEST(StarBuilderTest, PrintImageIsRefusedAndWritesNothing) {
    Builder b;
    b.Init();
    // The arguments play no part in the outcome; the call fails whatever is passed.
    const auto r = b.PrintImage("iVBORw0KGgo=", "png", 384, 128);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "el tipo 'image' no está soportado en el dialecto star");
    // Only the earlier Init bytes remain, so a refused image leaves the buffer exactly as it was.
    EXPECT_EQ(hexOf(b.Bytes()), "1B 40");
}

}  // namespace
}  // namespace starline
