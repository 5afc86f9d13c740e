/*
 * Checks the job builder by the exact bytes it writes, given as spaced upper-case hex. Most cases
 * go through body(), which builds an empty job for the same dialect and style, checks that the
 * real job starts with it and keeps only the rest, so each case lists just the bytes its lines
 * add. The parameterised JobLineTest suites cover text, separators, symbols and paper handling,
 * each for the default ESC/POS dialect and for "star". Further tests cover the preamble, QR
 * levels, alignment words, wrapped error messages, image thresholds and the exact size limits.
 */
#include "server/builder.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "byte_cases.h"

#include "escpos/image_testing.h"

namespace server {
namespace {

using testing_support::hexOf;

// `n` copies of one hex byte, spaced.
std::string times(std::string_view hexByte, int n) {
    // For example, times("2D", 3) gives "2D 2D 2D", with no trailing space, so callers add " 0A"
    // themselves.
    std::string out;
    for (int i = 0; i < n; ++i) out += fmt::format("{}{}", i == 0 ? "" : " ", hexByte);
    return out;
}

// An empty charset takes buildJob's Latin-1 branch.
PrintRequest requestOf(std::vector<Line> lines, std::string charset = "") {
    PrintRequest r;
    r.charset = std::move(charset);
    r.lines = std::move(lines);
    return r;
}

// The job bytes after the preamble and code page, for the default Latin-1 charset.
std::string body(std::string_view dialect, std::string_view style, std::vector<Line> lines) {
    // The empty job holds only the preamble and code page. This works because buildJob appends
    // nothing after the last line.
    const auto empty = buildJob(requestOf({}), false, style, dialect);
    const auto job = buildJob(requestOf(std::move(lines)), false, style, dialect);
    // A failing job returns its error text in place of hex, so the case's EXPECT_EQ shows the
    // message in its diff.
    if (!job) return "error: " + job.error().text();
    // The prefix check guards the slice below, which would otherwise cut the wrong number of
    // bytes.
    EXPECT_TRUE(job->starts_with(*empty));
    return hexOf(job->substr(empty->size()));
}

// The expected bytes show the dialect word matched in any letter case but not trimmed, so "star "
// gets the ESC/POS preamble. Cancelling kanji adds 1C 2E only in ESC/POS. "utf-8" still means
// Latin-1, and Star with "utf8" sends nothing after the reset.
TEST(JobPreambleTest, DialectCharsetAndKanjiChooseThePreamble) {
    const struct {
        const char* dialect;
        const char* charset;
        bool cancelKanji;
        const char* want;
    } cases[] = {
        {"", "", false, "1B 40 1B 74 02"},
        {"", "", true, "1B 40 1C 2E 1B 74 02"},
        {"", "UTF8", false, "1B 40 1B 74 FF"},
        {"escpos", "utf-8", false, "1B 40 1B 74 02"},
        {"epson", "latin1", true, "1B 40 1C 2E 1B 74 02"},
        {"Star", "", false, "1B 40 1B 1D 74 04"},
        {"STAR", "", true, "1B 40 1B 1D 74 04"},
        {"Star", "utf8", false, "1B 40"},
        {"star ", "", false, "1B 40 1B 74 02"},
    };
    for (const auto& c : cases) {
        // The style "line" only matters for separators; it has no effect on the preamble.
        const auto job = buildJob(requestOf({}, c.charset), c.cancelKanji, "line", c.dialect);
        ASSERT_TRUE(job.has_value()) << job.error().text();
        EXPECT_EQ(hexOf(*job), c.want) << "dialect " << c.dialect << ", charset " << c.charset;
    }
}

// name becomes the test name and the failure label; want is the hex body() should return.
struct LineCase {
    const char* name;
    const char* dialect;
    const char* style;
    std::vector<Line> lines;
    std::string want;
};

// A failing case is reported by its name, not as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Every INSTANTIATE_TEST_SUITE_P below feeds LineCase values to this one fixture.
class JobLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(JobLineTest, WritesExactBytes) {
    const auto& c = GetParam();
    // The whole body is compared, so a case fails on any extra or missing byte.
    EXPECT_EQ(body(c.dialect, c.style, c.lines), c.want);
}

// The bytes of the content "Hola" followed by TextLn's line feed.
const std::string hola = "48 6F 6C 61 0A";
// The six commands applyText sends after the text, in its order: bold, underline, invert, size,
// align and font. There is no italic reset because italic was not requested.
const std::string escposReset = "1B 45 00 1B 2D 00 1D 42 00 1D 21 00 1B 61 00 1B 4D 00";
// The Size(1, 1), Align(0) and Font(0) that open every plain ESC/POS text line. The trailing space
// lets the next hex follow directly.
const std::string escposPlain = "1D 21 00 1B 61 00 1B 4D 00 ";
// The default QR for "ABC": size 04 and level M (31), shown without the alignment command that
// precedes it in a job.
const std::string qrABC =
    "1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 31 "
    "1D 28 6B 06 00 31 50 30 41 42 43 1D 28 6B 03 00 31 51 30";

// Text cases follow byteOr's arithmetic: width 2 with height 3 gives 1D 21 12, and 256 falls back
// to 1, so no second size is sent. For width -1 (255) the expected 1D 21 70 shows the ESC/POS
// builder limiting the size. An underline of 256 emits thickness 00, and "BB" is not a font.
INSTANTIATE_TEST_SUITE_P(
    Text, JobLineTest,
    testing::Values(
        LineCase{"EscposPlain", "", "line", {{.type = "text", .content = "Hola"}},
                 escposPlain + hola + " " + escposReset},
        LineCase{"StarPlain", "star", "line", {{.type = "text", .content = "Hola"}},
                 "1B 69 00 00 1B 1D 61 00 " + hola + " 1B 46 1B 2D 00 1B 35 1B 69 00 00 1B 1D 61 00"},
        LineCase{"EscposEveryStyle", "", "line",
                 {{.type = "text", .content = "Hola", .align = "Center", .bold = true, .underline = 2,
                   .italic = true, .invert = true, .width = 2, .height = 3, .font = "b"}},
                 "1D 21 00 1B 61 01 1B 4D 01 1B 45 01 1B 34 01 1B 2D 02 1D 42 01 1D 21 12 " + hola +
                     " 1B 45 00 1B 34 00 1B 2D 00 1D 42 00 1D 21 00 1B 61 00 1B 4D 00"},
        LineCase{"StarEveryStyle", "star", "line",
                 {{.type = "text", .content = "Hola", .align = "Center", .bold = true, .underline = 2,
                   .italic = true, .invert = true, .width = 2, .height = 3, .font = "b"}},
                 "1B 69 00 00 1B 1D 61 01 1B 45 1B 2D 01 1B 34 1B 69 02 01 " + hola +
                     " 1B 46 1B 2D 00 1B 35 1B 69 00 00 1B 1D 61 00"},
        LineCase{"WidthTwo", "", "line", {{.type = "text", .content = "Hola", .width = 2}},
                 escposPlain + "1D 21 10 " + hola + " " + escposReset},
        LineCase{"WidthAndHeightOneNoSecondSize", "", "line",
                 {{.type = "text", .content = "Hola", .width = 1, .height = 1}}, escposPlain + hola + " " + escposReset},
        LineCase{"Width256IsDefault", "", "line", {{.type = "text", .content = "Hola", .width = 256}},
                 escposPlain + hola + " " + escposReset},
        LineCase{"WidthMinusOneIs255Clamped", "", "line", {{.type = "text", .content = "Hola", .width = -1}},
                 escposPlain + "1D 21 70 " + hola + " " + escposReset},
        LineCase{"Underline256IsUnderlineZero", "", "line", {{.type = "text", .content = "Hola", .underline = 256}},
                 escposPlain + "1B 2D 00 " + hola + " " + escposReset},
        LineCase{"NegativeUnderlineIgnored", "", "line", {{.type = "text", .content = "Hola", .underline = -1}},
                 escposPlain + hola + " " + escposReset},
        LineCase{"FontC", "", "line", {{.type = "text", .content = "Hola", .font = "C"}},
                 "1D 21 00 1B 61 00 1B 4D 02 " + hola + " " + escposReset},
        LineCase{"FontOnlyOneLetter", "", "line", {{.type = "text", .content = "Hola", .font = "BB"}},
                 escposPlain + hola + " " + escposReset},
        LineCase{"EmptyContentIsEmptyLine", "", "line", {{.type = "text"}}, escposPlain + "0A " + escposReset}),
    [](const auto& p) { return std::string(p.param.name); });

// Separator cases: the default is 42 hyphens. The box bytes C4 and CD give way to '-' and '='
// under "ascii" in any letter case. "Solid" and "é" contribute only their first byte, a negative
// width leaves just the newline, and Star writes the same bytes.
INSTANTIATE_TEST_SUITE_P(
    Separator, JobLineTest,
    testing::Values(
        LineCase{"DefaultsLine", "", "line", {{.type = "separator"}}, times("2D", 42) + " 0A"},
        LineCase{"SolidBoxDrawing", "", "line", {{.type = "separator", .sepChar = "solid"}}, times("C4", 42) + " 0A"},
        LineCase{"SolidAscii", "", "ASCII", {{.type = "separator", .sepChar = "solid"}}, times("2D", 42) + " 0A"},
        LineCase{"DoubleBoxDrawing", "", "line", {{.type = "separator", .sepChar = "double"}}, times("CD", 42) + " 0A"},
        LineCase{"DoubleAscii", "", "Ascii", {{.type = "separator", .sepChar = "double"}}, times("3D", 42) + " 0A"},
        LineCase{"EmptyStyleIsBoxDrawing", "", "", {{.type = "separator", .sepChar = "solid", .sepWidth = 2}},
                 "C4 C4 0A"},
        LineCase{"StyleWordsAreExact", "", "line", {{.type = "separator", .sepChar = "Solid", .sepWidth = 2}},
                 "53 53 0A"},
        LineCase{"FirstByteOfMultibyte", "", "line", {{.type = "separator", .sepChar = "é", .sepWidth = 2}},
                 "C3 C3 0A"},
        LineCase{"OwnCharAndWidth", "", "line", {{.type = "separator", .sepChar = "*=", .sepWidth = 3}},
                 "2A 2A 2A 0A"},
        LineCase{"NegativeWidthOnlyFeeds", "", "line", {{.type = "separator", .sepWidth = -3}}, "0A"},
        LineCase{"Star", "star", "line", {{.type = "separator", .sepChar = "double", .sepWidth = 2}}, "CD CD 0A"}),
    [](const auto& p) { return std::string(p.param.name); });

// Symbol cases: level "h" gives digit 33, size 256 falls back to 4, and barcode width and height
// default to 03 and 50, which is 80. The QR's centring is still in force for the following
// separator, which sets no alignment of its own.
INSTANTIATE_TEST_SUITE_P(
    Symbols, JobLineTest,
    testing::Values(
        LineCase{"QRCentredLevelH", "", "line", {{.type = "qr", .content = "ABC", .align = "center",
                                                  .qrErrorCorrection = "h"}},
                 "1B 61 01 1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 33 "
                 "1D 28 6B 06 00 31 50 30 41 42 43 1D 28 6B 03 00 31 51 30 0A"},
        LineCase{"QRSize256IsDefault", "", "line", {{.type = "qr", .content = "ABC", .qrSize = 256}},
                 "1B 61 00 " + qrABC + " 0A"},
        LineCase{"QRAlignmentStaysForSeparator", "", "line",
                 {{.type = "qr", .content = "ABC", .align = "CENTER"}, {.type = "separator", .sepWidth = 2}},
                 "1B 61 01 " + qrABC + " 0A 2D 2D 0A"},
        LineCase{"StarQR", "star", "line", {{.type = "qr", .content = "ABC", .qrErrorCorrection = "Q"}},
                 "1B 1D 61 00 1B 1D 79 53 30 02 1B 1D 79 53 31 02 1B 1D 79 53 32 04 "
                 "1B 1D 79 44 31 00 03 00 41 42 43 1B 1D 79 50 0A"},
        LineCase{"BarcodeRight", "", "line", {{.type = "barcode", .content = "123", .align = "right"}},
                 "1B 61 02 1D 77 03 1D 68 50 1D 48 02 1D 6B 04 2A 31 32 33 2A 00 0A"},
        LineCase{"Barcode256IsDefault", "", "line",
                 {{.type = "barcode", .content = "*1*", .barcodeWidth = 256, .barcodeHeight = 256}},
                 "1B 61 00 1D 77 03 1D 68 50 1D 48 02 1D 6B 04 2A 31 2A 00 0A"},
        LineCase{"StarBarcode", "star", "line", {{.type = "barcode", .content = "*123*"}},
                 "1B 1D 61 00 1B 62 04 02 02 50 31 32 33 1E 0A"}),
    [](const auto& p) { return std::string(p.param.name); });

// Paper cases: a feed defaults to one line and 256 gives one again. Cut feeds default to 3 lines,
// which the Star builder ignores. Drawer times default to 30 (1E), and 50 and 100 show as 32 64.
// Raw hex passes through unchanged in both dialects.
INSTANTIATE_TEST_SUITE_P(
    Paper, JobLineTest,
    testing::Values(
        LineCase{"FeedDefault", "", "line", {{.type = "feed"}}, "20 0A"},
        LineCase{"FeedThree", "", "line", {{.type = "feed", .lines = 3}}, "20 0A 20 0A 20 0A"},
        LineCase{"Feed256IsDefault", "", "line", {{.type = "feed", .lines = 256}}, "20 0A"},
        LineCase{"CutFull", "", "line", {{.type = "cut_full"}}, "1D 56 00"},
        LineCase{"CutPartial", "", "line", {{.type = "cut_partial"}}, "1D 56 01"},
        LineCase{"CutFullFeedDefault", "", "line", {{.type = "cut_full_feed"}}, "1D 56 41 03"},
        LineCase{"CutPartialFeedFive", "", "line", {{.type = "cut_partial_feed", .feedLines = 5}}, "1D 56 42 05"},
        LineCase{"StarCutFeedsIgnoreLength", "star", "line",
                 {{.type = "cut_full_feed", .feedLines = 9}, {.type = "cut_partial_feed"}}, "1B 64 02 1B 64 03"},
        LineCase{"StarCuts", "star", "line", {{.type = "cut_full"}, {.type = "cut_partial"}}, "1B 64 00 1B 64 01"},
        LineCase{"DrawerDefaults", "", "line", {{.type = "open_drawer"}}, "1B 70 00 1E 1E"},
        LineCase{"DrawerGiven", "", "line",
                 {{.type = "open_drawer", .drawerPin = 1, .drawerOnTime = 50, .drawerOffTime = 100}}, "1B 70 01 32 64"},
        LineCase{"StarDrawerDefaults", "star", "line", {{.type = "open_drawer"}}, "1B 07 06 06 07"},
        LineCase{"StarDrawerPinOne", "star", "line", {{.type = "open_drawer", .drawerPin = 1}}, "1A"},
        LineCase{"RawWithSpaces", "", "line", {{.type = "raw", .rawHex = "1b 40 0a"}}, "1B 40 0A"},
        LineCase{"RawMixedCase", "star", "line", {{.type = "raw", .rawHex = " 1B4f0a "}}, "1B 4F 0A"},
        LineCase{"LinesInOrder", "", "line", {{.type = "feed"}, {.type = "cut_full"}}, "20 0A 1D 56 00"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each case looks for the level command inside the body, so the surrounding QR commands need not
// be listed. Unknown and longer words fall to M (31).
TEST(JobLineLevelTest, QRLevelLetters) {
    const struct {
        const char* letter;
        const char* digit;
    } cases[] = {{"", "31"}, {"l", "30"}, {"M", "31"}, {"q", "32"}, {"H", "33"}, {"HH", "31"}, {"x", "31"}};
    for (const auto& c : cases) {
        const std::string got = body("", "line", {{.type = "qr", .content = "A", .qrErrorCorrection = c.letter}});
        EXPECT_NE(got.find(std::string("1D 28 6B 03 00 31 45 ") + c.digit), std::string::npos)
            << "level " << c.letter << ": " << got;
    }
}

// A fresh adapter is used with no buildJob around it, and the expected bytes show it holds only
// the one align command.
TEST(JobAlignmentTest, AlignWordsIgnoreCase) {
    const struct {
        const char* align;
        const char* want;
    } cases[] = {{"right", "1B 61 02"}, {"Right", "1B 61 02"}, {"CENTER", "1B 61 01"},
                 {"centre", "1B 61 00"}, {"", "1B 61 00"}, {" right", "1B 61 00"}};
    for (const auto& c : cases) {
        escposAdapter b(escpos::New());
        applyAlignment(b, c.align);
        EXPECT_EQ(hexOf(b.Bytes()), c.want) << c.align;
    }
}

// Cases cover exact type matching, quoting of odd characters in both the prefix and the message,
// and index 1 failing before the unknown third line is reached. They also cover raw hex positions,
// images refused by Star, and values one past each limit.
TEST(JobErrorTest, FirstFailingLineFailsTheJob) {
    const struct {
        const char* dialect;
        std::vector<Line> lines;
        std::string want;
    } cases[] = {
        {"", {{.type = "Text"}}, R"(linea 0 ("Text"): tipo desconocido: "Text")"},
        {"", {{}}, R"(linea 0 (""): tipo desconocido: "")"},
        {"", {{.type = "a\"b\n"}}, R"(linea 0 ("a\"b\n"): tipo desconocido: "a\"b\n")"},
        {"", {{.type = "text"}, {.type = "qr"}, {.type = "nope"}},
         R"(linea 1 ("qr"): el campo 'content' es obligatorio para tipo 'qr')"},
        {"star", {{.type = "barcode"}}, R"(linea 0 ("barcode"): el campo 'content' es obligatorio para tipo 'barcode')"},
        {"", {{.type = "image"}}, R"(linea 0 ("image"): el campo 'image_data' es obligatorio para tipo 'image')"},
        {"", {{.type = "raw"}}, R"(linea 0 ("raw"): el campo 'raw_hex' es obligatorio para tipo 'raw')"},
        {"", {{.type = "raw", .rawHex = "1b 4"}},
         R"(linea 0 ("raw"): raw_hex invalido: número impar de dígitos hexadecimales (3))"},
        {"", {{.type = "raw", .rawHex = "1b\t40"}},
         R"(linea 0 ("raw"): raw_hex invalido: carácter no hexadecimal "\t" en la posición 2)"},
        {"", {{.type = "raw", .rawHex = "1g4"}},
         R"(linea 0 ("raw"): raw_hex invalido: carácter no hexadecimal "g" en la posición 1)"},
        {"Star", {{.type = "feed"}, {.type = "image", .imageData = "iVBORw0KGgo="}},
         R"(linea 1 ("image"): error procesando imagen: el tipo 'image' no está soportado en el dialecto star)"},
        {"", {{.type = "separator", .sepWidth = 1001}},
         R"(linea 0 ("separator"): sep_width 1001 supera el máximo de 1000 caracteres)"},
        {"", {{.type = "qr", .content = std::string(7090, '1')}},
         R"(linea 0 ("qr"): el campo 'content' tiene 7090 bytes y un código QR admite como máximo 7089)"},
    };
    // Kanji is left as is and the style is "line"; neither affects these errors.
    for (const auto& c : cases) {
        const auto job = buildJob(requestOf(c.lines), false, "line", c.dialect);
        ASSERT_FALSE(job.has_value()) << c.want;
        EXPECT_EQ(job.error().text(), c.want);
    }
}

// Only the prefix is checked, because the rest of the message comes from the image decoder.
TEST(JobErrorTest, EscposImageErrorIsWrapped) {
    const auto job = buildJob(requestOf({{.type = "image", .imageData = "no es base64"}}), false, "line", "");
    ASSERT_FALSE(job.has_value());
    EXPECT_TRUE(job.error().text().starts_with(R"(linea 0 ("image"): error procesando imagen: )"))
        << job.error().text();
}

// A 10 x 1 grey ramp from black to white: how many dots print shows the threshold used.
TEST(JobImageTest, ImageLineAlignsPrintsTheRasterAndFeeds) {
    // Ten grey pixels in one row, x * 28 for x from 0 to 9.
    const std::string ramp = escpos::testkit::toBase64(escpos::testkit::makeRgbaPng(10, 1, [](int x, int) {
        const auto v = static_cast<uint8_t>(x * 28);  // 0, 28, ..., 252
        return escpos::testkit::Rgba8{v, v, v, 255};
    }));
    // The ten dots fill two raster bytes. At 128, the values 0 to 112 make five dots, so F8. At
    // 57, only 0, 28 and 56 do, so E0.
    const struct {
        Line line;
        std::string want;
    } cases[] = {
        // Threshold 128 (the default, also for 256 whose low 8 bits are 0): 0..112 print.
        {{.type = "image", .align = "center", .imageData = ramp}, "1B 61 01 1D 76 30 00 02 00 01 00 F8 00 0A"},
        {{.type = "image", .imageData = ramp, .imageThreshold = 256}, "1B 61 00 1D 76 30 00 02 00 01 00 F8 00 0A"},
        {{.type = "image", .imageData = ramp, .imageThreshold = 57}, "1B 61 00 1D 76 30 00 02 00 01 00 E0 00 0A"},
        // Upper-case format words are lower-cased; a width of 5 halves the picture.
        {{.type = "image", .align = "RIGHT", .imageData = ramp, .imageFormat = "PNG", .imageMaxWidth = 5},
         "1B 61 02 1D 76 30 00 01 00 01 00 E0 0A"},
    };
    // The threshold is streamed so the failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(body("", "line", {c.line}), c.want) << c.line.imageThreshold;
}

TEST(JobLimitTest, LimitsThemselvesStillPrint) {
    // Exactly maxSeparatorWidth passes, since applySeparator refuses only larger counts.
    const std::string sep = body("", "line", {{.type = "separator", .sepWidth = maxSeparatorWidth}});
    EXPECT_EQ(sep, times("2D", maxSeparatorWidth) + " 0A");
    // maxQRContent digits pass the size check and build a job.
    const Line longest{.type = "qr", .content = std::string(maxQRContent, '1')};
    const auto qr = buildJob(requestOf({longest}), false, "", "");
    ASSERT_TRUE(qr.has_value()) << qr.error().text();
    // 7089 + 3 = 0x1BB4, low byte first.
    EXPECT_NE(qr->find("\x1D\x28\x6B\xB4\x1B\x31\x50\x30"), std::string::npos);
}

}  // namespace
}  // namespace server
