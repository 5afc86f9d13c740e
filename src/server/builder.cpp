/*
 * Turns a print request into the bytes of one printer job. buildJob makes a docBuilder for the
 * dialect and sends the code page: UTF-8 only for the charset word "utf8" in any letter case,
 * Latin-1 otherwise. It then passes each line in order to applyLine, which picks a handler by the
 * exact type string. Every handler writes straight into the shared builder, so state it leaves
 * behind carries into later lines: qr, barcode and image set an alignment and never reset it,
 * while applyText restores every style it set.
 */
#include "server/builder.h"

#include <optional>

#include "base/format.h"

namespace server {
namespace {

// A numeric field reaches a one-byte argument through its low 8 bits, so 256 reads as 0
// and -1 as 255; a 0 there takes the line type's default.
uint8_t byteOr(int64_t value, uint8_t fallback) {
    // The cast keeps the value modulo 256, so 300 becomes 44.
    const auto low = static_cast<uint8_t>(value);
    return low == 0 ? fallback : low;
}

uint8_t fontNumber(std::string_view font) {
    // The match is exact after upper-casing, so "b" picks font 1, while "BB", "A" and an empty
    // string all fall to font 0.
    const std::string f = base::toUpper(font);
    if (f == "B") return 1;
    if (f == "C") return 2;
    return 0;
}

// The ASCII digit of the QR error-correction level; M unless exactly L, Q or H.
uint8_t qrErrorCorrection(std::string_view level) {
    // The results are the ASCII characters '0' to '3', not the numbers 0 to 3. Upper-casing lets
    // "h" select H, but "HH" still falls to M.
    const std::string l = base::toUpper(level);
    if (l == "L") return '0';
    if (l == "Q") return '2';
    if (l == "H") return '3';
    return '1';
}

std::optional<uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// Hexadecimal digit pairs; spaces are skipped (only 0x20: a tab or line break is an error).
base::Result<std::string> decodeRawHex(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2);
    // Only hex digits are counted, so spaces may sit anywhere, even inside a pair: "1 b" decodes
    // to 0x1B.
    size_t digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        const auto d = hexDigit(text[i]);
        if (!d) {
            // The reported position is the index in the raw text with spaces counted, so in
            // "1b\t40" the tab is at position 2.
            const std::string shown = base::quote(text.substr(i, 1));
            return base::fail("carácter no hexadecimal {} en la posición {}", shown, i);
        }
        // An even count starts a new byte from the high nibble, and an odd count ORs the low
        // nibble into it. For "1b", '1' pushes 0x10 and 'b' turns it into 0x1B.
        if (digits++ % 2 == 0) out.push_back(static_cast<char>(*d << 4));
        else out.back() = static_cast<char>(out.back() | *d);
    }
    // Without this check the last byte would keep only its high nibble. "1b 4" stops here with 3
    // digits.
    if (digits % 2 != 0) return base::fail("número impar de dígitos hexadecimales ({})", digits);
    return out;
}

base::Result<void> applyQR(docBuilder& b, const Line& line) {
    if (line.content.empty()) return base::fail("el campo 'content' es obligatorio para tipo 'qr'");
    if (line.content.size() > maxQRContent)
        return base::fail("el campo 'content' tiene {} bytes y un código QR admite como máximo {}",
                          line.content.size(), maxQRContent);
    applyAlignment(b, line.align);
    // Module size defaults to 4 and error correction to M, and a newline follows the symbol.
    b.QRCode(line.content, byteOr(line.qrSize, 4), qrErrorCorrection(line.qrErrorCorrection));
    b.Newline();
    return {};
}

base::Result<void> applyBarcode(docBuilder& b, const Line& line) {
    if (line.content.empty()) return base::fail("el campo 'content' es obligatorio para tipo 'barcode'");
    applyAlignment(b, line.align);
    // Module width defaults to 3 and bar height to 80.
    b.Barcode(line.content, byteOr(line.barcodeWidth, 3), byteOr(line.barcodeHeight, 80));
    b.Newline();
    return {};
}

base::Result<void> applyImage(docBuilder& b, const Line& line) {
    if (line.imageData.empty()) return base::fail("el campo 'image_data' es obligatorio para tipo 'image'");
    applyAlignment(b, line.align);
    // An empty format means png. Any other word is only lower-cased; PrintImage decides whether it
    // is accepted.
    const std::string format = line.imageFormat.empty() ? "png" : base::toLower(line.imageFormat);
    // The threshold keeps only its low 8 bits, so 256 reaches PrintImage as 0. Errors from the
    // image path get this prefix.
    TRY(b.PrintImage(line.imageData, format, line.imageMaxWidth, static_cast<uint8_t>(line.imageThreshold)),
        "error procesando imagen");
    b.Newline();
    return {};
}

base::Result<void> applyRaw(docBuilder& b, const Line& line) {
    if (line.rawHex.empty()) return base::fail("el campo 'raw_hex' es obligatorio para tipo 'raw'");
    // The decoded bytes go out with no alignment and no trailing newline, unlike the qr, barcode
    // and image lines.
    b.Raw(TRY(decodeRawHex(line.rawHex), "raw_hex invalido"));
    return {};
}

// The line types without a required field or an error of their own.
bool applySimple(docBuilder& b, const Line& line) {
    // Returns false when no name matches, so applyLine reports the type as unknown. The drawer pin
    // skips byteOr, so 0 stays pin 0. Feeds default to 1 or 3 lines and drawer times to 30.
    const std::string_view t = line.type;
    if (t == "feed") b.Feed(byteOr(line.lines, 1));
    else if (t == "cut_full") b.CutFull();
    else if (t == "cut_partial") b.CutPartial();
    else if (t == "cut_full_feed") b.CutFullFeed(byteOr(line.feedLines, 3));
    else if (t == "cut_partial_feed") b.CutPartialFeed(byteOr(line.feedLines, 3));
    else if (t == "open_drawer")
        b.OpenCashDrawer(static_cast<uint8_t>(line.drawerPin), byteOr(line.drawerOnTime, 30),
                         byteOr(line.drawerOffTime, 30));
    else return false;
    return true;
}

}  // namespace

base::Result<std::string> buildJob(const PrintRequest& request, bool cancelChineseMode,
                                   std::string_view separatorStyle, std::string_view dialect) {
    auto b = newDocBuilder(dialect, cancelChineseMode);
    // Only "utf8" selects UTF-8; "utf-8" and an empty charset both get Latin-1.
    if (base::toLower(request.charset) == "utf8") b->CharsetUTF8();
    else b->CharsetLatin1();
    for (size_t i = 0; i < request.lines.size(); ++i) {
        const Line& line = request.lines[i];
        // Line indexes start at 0. The first failure returns at once, so later lines are never
        // read and no partial job is returned.
        TRY(applyLine(*b, line, separatorStyle), "linea {} ({})", i, base::quote(line.type));
    }
    return b->Bytes();
}

base::Result<void> applyLine(docBuilder& b, const Line& line, std::string_view separatorStyle) {
    // Type words match exactly and case-sensitively, so "Text" and "" both end as unknown types.
    const std::string_view t = line.type;
    if (t == "text") {
        applyText(b, line);
        return {};
    }
    if (t == "separator") return applySeparator(b, line, separatorStyle);
    if (t == "qr") return applyQR(b, line);
    if (t == "barcode") return applyBarcode(b, line);
    if (t == "image") return applyImage(b, line);
    if (t == "raw") return applyRaw(b, line);
    if (applySimple(b, line)) return {};
    return base::fail("tipo desconocido: {}", base::quote(t));
}

void applyText(docBuilder& b, const Line& line) {
    // Size 1x1 goes out first. A second Size follows only when the line is wider or taller.
    b.Size(1, 1);
    applyAlignment(b, line.align);
    b.Font(fontNumber(line.font));
    if (line.bold) b.Bold(true);
    if (line.italic) b.Italic(true);
    // Only positive values emit an underline. 256 passes this test but its cast sends thickness 0,
    // and a negative value emits nothing.
    if (line.underline > 0) b.Underline(static_cast<uint8_t>(line.underline));
    if (line.invert) b.Invert(true);
    // Width 2 and height 3 give Size(2, 3). A width of 0 or 256 gives 1, and then no second Size
    // is sent.
    const uint8_t w = byteOr(line.width, 1);
    const uint8_t h = byteOr(line.height, 1);
    if (w > 1 || h > 1) b.Size(w, h);
    b.TextLn(line.content);

    // Every style goes back to its default so the next line starts plain. Italic is undone
    // only when it was asked for: not every ESC/POS printer knows ESC 4.
    b.Bold(false);
    if (line.italic) b.Italic(false);
    b.Underline(0);
    b.Invert(false);
    b.Size(1, 1);
    b.Align(0);
    b.Font(0);
}

base::Result<void> applySeparator(docBuilder& b, const Line& line, std::string_view separatorStyle) {
    // Zero means 42 characters. A negative width passes the limit check and is handed to Separator
    // unchanged.
    const int64_t count = line.sepWidth == 0 ? 42 : line.sepWidth;
    if (count > maxSeparatorWidth)
        return base::fail("sep_width {} supera el máximo de {} caracteres", count, maxSeparatorWidth);
    // C4 and CD are the single and double horizontal lines of the PC437/PC850 code pages.
    const bool ascii = base::equalFold(separatorStyle, "ascii");
    uint8_t ch = '-';
    // "solid" and "double" match only in lower case. Any other string uses its first byte, so
    // "Solid" prints 'S' and a UTF-8 "é" prints its lead byte 0xC3.
    if (line.sepChar == "solid") ch = ascii ? '-' : 0xC4;
    else if (line.sepChar == "double") ch = ascii ? '=' : 0xCD;
    else if (!line.sepChar.empty()) ch = static_cast<uint8_t>(line.sepChar.front());
    b.Separator(ch, count);
    return {};
}

void applyAlignment(docBuilder& b, std::string_view align) {
    // The word is lower-cased but not trimmed, so " right" and "centre" both align left.
    const std::string a = base::toLower(align);
    if (a == "right") b.Align(2);
    else if (a == "center") b.Align(1);
    else b.Align(0);
}

}  // namespace server
