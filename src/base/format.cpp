/*
 * Implements the text helpers: Go-style quoting with its own UTF-8 decoder, ASCII-only trimming,
 * and ASCII case folding. quote walks the input one sequence at a time through decodeRune. It
 * copies printable runes byte for byte, and an invalid byte becomes \xNN and advances the walk by
 * one, so the loop always makes progress. The case helpers change only A–Z and a–z, so bytes above
 * 0x7F pass through unchanged.
 */
#include "base/format.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

namespace base {
namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Only ASCII letters are mapped, so the bytes of multibyte UTF-8 sequences are never altered.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is invalid.
size_t decodeRune(std::string_view text, size_t i, char32_t& rune) {
    // The lead byte picks the length. 0xC0 and 0xC1 are refused because they can only begin
    // overlong two-byte forms, and leads above 0xF4 would exceed U+10FFFF.
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    if (b0 < 0x80) { rune = b0; return 1; }
    if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; rune = b0 & 0x1F; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; rune = b0 & 0x0F; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; rune = b0 & 0x07; }
    else return 0;
    // A sequence cut off by the end of the text is invalid rather than read past the end.
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        // Each continuation byte must match 10xxxxxx and adds six bits. For example, "é" is C3 A9:
        // the rune starts as 0x03, then (0x03 << 6) | 0x29 gives 0xE9.
        if ((b & 0xC0) != 0x80) return 0;
        rune = (rune << 6) | (b & 0x3F);
    }
    // Two-byte overlongs are already excluded by the lead-byte range, so only three- and four-byte
    // forms need this check. Surrogates are not valid scalar values.
    const bool overlong = (len == 3 && rune < 0x800) || (len == 4 && rune < 0x10000);
    const bool surrogate = rune >= 0xD800 && rune <= 0xDFFF;
    if (overlong || surrogate || rune > 0x10FFFF) return 0;
    return len;
}

// Refuses C0 controls, DEL, C1 controls, the line and paragraph separators, the byte order mark
// and the soft hyphen. Every other rune counts as printable.
bool isPrintableRune(char32_t r) {
    if (r < 0x20 || r == 0x7F) return false;
    if (r >= 0x80 && r <= 0x9F) return false;
    if (r == 0x2028 || r == 0x2029 || r == 0xFEFF || r == 0xAD) return false;
    return true;
}

}  // namespace

std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (size_t i = 0; i < text.size();) {
        char32_t rune = 0;
        const size_t len = decodeRune(text, i, rune);
        if (len == 0) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        // The named escapes are matched before the printable test, so a quote, a backslash and the
        // common controls get short forms.
        switch (rune) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            default:
                if (isPrintableRune(rune)) out.append(text.substr(i, len));
                else if (rune < 0x80) out += fmt::format("\\x{:02x}", static_cast<unsigned>(rune));
                else out += fmt::format("\\u{:04x}", static_cast<unsigned>(rune));
        }
        i += len;
    }
    out.push_back('"');
    return out;
}

// Returns a view into the caller's text, so the result must not outlive that text.
std::string_view trimSpace(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upperAscii);
    return out;
}

// The sizes are compared first, which is valid because ASCII folding never changes a string's
// length.
bool equalFold(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

}  // namespace base
