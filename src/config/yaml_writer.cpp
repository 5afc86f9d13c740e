#include "config/yaml_writer.h"

#include <array>
#include <regex>

#include <fmt/format.h>

#include "base/format.h"

namespace config {
namespace {

// Words that some YAML reader (1.1 included, as PyYAML) turns into a boolean or null.
constexpr std::array kReservedWords = {"true", "false", "yes", "no", "on", "off", "y", "n", "null", "~"};

bool isReservedWord(std::string_view text) {
    const std::string lower = base::toLower(text);
    for (const char* word : kReservedWords)
        if (lower == word) return true;
    return false;
}

bool safeFirst(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '/' || c == '\\' || c == '(';
}

bool safeInside(char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::string_view(" _./\\:-+@(){}=?&%$,;^~*!|<>[]").find(c) != std::string_view::npos;
}

// A text that begins with a digit stays plain only as a dotted run like an IP address or a
// version (1.2.3): no resolver reads those as numbers, dates or sexagesimals.
bool digitTextIsSafe(std::string_view text) {
    static const std::regex dotted(R"([0-9]+(\.[0-9]+){2,})");
    return std::regex_match(text.begin(), text.end(), dotted);
}

bool canBePlain(std::string_view text) {
    if (text.empty() || !safeFirst(text.front()) || text.back() == ' ' || text.back() == ':')
        return false;
    for (char c : text)
        if (!safeInside(c)) return false;
    if (text.find(": ") != std::string_view::npos || text.find(" #") != std::string_view::npos)
        return false;
    if (isReservedWord(text)) return false;
    if (text.front() >= '0' && text.front() <= '9') return digitTextIsSafe(text);
    return true;
}

void appendEscaped(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::string_view rest = text.substr(i);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7F) out += fmt::format("\\x{:02X}", c);
        // Line separators and the byte-order mark would be folded or dropped by a reader.
        else if (rest.starts_with("\xC2\x85")) { out += "\\N"; ++i; }
        else if (rest.starts_with("\xE2\x80\xA8")) { out += "\\L"; i += 2; }
        else if (rest.starts_with("\xE2\x80\xA9")) { out += "\\P"; i += 2; }
        else if (rest.starts_with("\xEF\xBB\xBF")) { out += "\\uFEFF"; i += 2; }
        else out.push_back(static_cast<char>(c));
    }
}

}  // namespace

std::string yamlScalar(std::string_view text) {
    if (canBePlain(text)) return std::string(text);
    std::string out = "\"";
    appendEscaped(out, text);
    out.push_back('"');
    return out;
}

}  // namespace config
