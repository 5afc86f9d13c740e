/*
 * Converts YAML and environment scalars leniently into the typed values the loader needs.
 * Scalar::fromPlain classifies an unquoted scalar by trying null words, booleans, integers and
 * floats in that order, and falls back to text, while fromText keeps a quoted value as text.
 * toInteger, toBoolean and toText accept every kind, so a text from the environment and a number
 * from the file reach the same result. They fail, naming the key, only when a text cannot be read.
 */
#include "config/lenient.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/format.h"

namespace config {
namespace {

// Empty counts as null too, so a key written with no value resolves as Null.
bool isNullWord(std::string_view s) {
    return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL";
}

int boolWord(std::string_view s) {  // 1 true, 0 false, -1 neither
    if (s == "true" || s == "True" || s == "TRUE") return 1;
    if (s == "false" || s == "False" || s == "FALSE") return 0;
    return -1;
}

// Accepts the dotted YAML spellings of infinity and NaN, then any decimal that from_chars reads
// completely. A leading plus is removed because from_chars rejects one, so "+1.5" gives 1.5, while
// "1.5x" fails on its trailing character.
bool parseFloat(std::string_view s, double& out) {
    if (s == ".inf" || s == ".Inf" || s == ".INF" || s == "+.inf" || s == "+.Inf" || s == "+.INF") {
        out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (s == "-.inf" || s == "-.Inf" || s == "-.INF") {
        out = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (s == ".nan" || s == ".NaN" || s == ".NAN") {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // A float needs a digit; from_chars alone would also take "inf" and "nan".
    if (s.find_first_of("0123456789") == std::string_view::npos) return false;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Letters map to 10 and up and anything else to 99, so every character outside the active base,
// punctuation included, fails the d >= base check in parseInteger.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

std::string_view kindName(Scalar::Kind kind) {
    switch (kind) {
        case Scalar::Kind::Null: return "nulo";
        case Scalar::Kind::Bool: return "booleano";
        case Scalar::Kind::Int: return "entero";
        case Scalar::Kind::Float: return "número";
        case Scalar::Kind::Text: return "texto";
    }
    return "valor";
}

}  // namespace

Scalar Scalar::fromText(std::string_view text) {
    Scalar s;
    s.kind = Kind::Text;
    s.text = text;
    return s;
}

// The order matters: "1" becomes Int rather than Bool or Float, and "inf" stays text because
// parseFloat requires a digit.
Scalar Scalar::fromPlain(std::string_view plain) {
    Scalar s;
    if (isNullWord(plain)) return s;
    if (const int b = boolWord(plain); b >= 0) {
        s.kind = Kind::Bool;
        s.boolean = b == 1;
        return s;
    }
    if (auto i = parseInteger(plain)) {
        s.kind = Kind::Int;
        s.integer = *i;
        return s;
    }
    if (double f = 0; parseFloat(plain, f)) {
        s.kind = Kind::Float;
        s.number = f;
        return s;
    }
    return fromText(plain);
}

base::Result<int64_t> parseInteger(std::string_view text) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    bool prefixed = false;
    if (s.size() >= 2 && s[0] == '0') {
        // OR-ing with 0x20 lower-cases an ASCII letter, so the prefixes 0X, 0O and 0B are accepted
        // too.
        const char p = static_cast<char>(s[1] | 0x20);
        if (p == 'x') base = 16;
        else if (p == 'o') base = 8;
        else if (p == 'b') base = 2;
        if (base != 10) {
            s.remove_prefix(2);
            prefixed = true;
        } else {
            base = 8;  // a leading 0 means octal, as in Go source
        }
    }
    const auto invalid = [&] { return base::fail("número inválido: {}", base::quote(text)); };
    uint64_t value = 0;
    // The limit for negatives is one larger, because the lowest int64 has no positive counterpart.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    bool prevDigit = prefixed;  // underscores only between digits or after a base prefix
    bool sawDigit = false;
    for (const char c : s) {
        if (c == '_') {
            if (!prevDigit) return invalid();
            prevDigit = false;
            continue;
        }
        const int d = digitValue(c);
        if (d >= base) return invalid();
        // The check comes before the multiply, so value never wraps. For "0x1F90" with base 16,
        // value runs 1, 31, 505, 8080, and each step stays under the limit.
        if (value > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return base::fail("número fuera de rango: {}", base::quote(text));
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        prevDigit = sawDigit = true;
    }
    // Rejects an empty digit string such as "0x" or "-", and also a trailing underscore.
    if (!prevDigit || !sawDigit) return invalid();
    // The subtraction in unsigned arithmetic, followed by the conversion, yields the negative
    // value, including the lowest int64.
    if (negative) return static_cast<int64_t>(0 - value);
    return static_cast<int64_t>(value);
}

// Null and empty text both give 0, the same value as an absent key.
base::Result<int64_t> toInteger(const Scalar& v, std::string_view key) {
    switch (v.kind) {
        case Scalar::Kind::Null: return 0;
        case Scalar::Kind::Int: return v.integer;
        case Scalar::Kind::Bool: return v.boolean ? 1 : 0;
        case Scalar::Kind::Float: {
            // The fraction is dropped; values beyond the range saturate.
            if (std::isnan(v.number)) return 0;
            // These checks precede the cast because converting an out-of-range double to int64 is
            // undefined. The cast truncates toward zero, so -2.9 gives -2.
            if (v.number >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
            if (v.number <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
            return static_cast<int64_t>(v.number);
        }
        case Scalar::Kind::Text: {
            if (v.text.empty()) return 0;
            auto parsed = parseInteger(v.text);
            if (!parsed) return base::fail("'{}': no se puede convertir {} en entero", key, base::quote(v.text));
            return *parsed;
        }
    }
    return base::fail("'{}': valor inesperado", key);
}

base::Result<bool> toBoolean(const Scalar& v, std::string_view key) {
    switch (v.kind) {
        case Scalar::Kind::Null: return false;
        case Scalar::Kind::Bool: return v.boolean;
        case Scalar::Kind::Int: return v.integer != 0;
        case Scalar::Kind::Float: return v.number != 0;
        // Only these spellings are accepted, so "si" or "yes" fails the load instead of reading as
        // false.
        case Scalar::Kind::Text: {
            const std::string& t = v.text;
            if (t.empty() || t == "0" || t == "f" || t == "F" || t == "false" || t == "FALSE" || t == "False")
                return false;
            if (t == "1" || t == "t" || t == "T" || t == "true" || t == "TRUE" || t == "True")
                return true;
            return base::fail("'{}': no se puede convertir {} en booleano", key, base::quote(t));
        }
    }
    return base::fail("'{}': valor inesperado", key);
}

base::Result<std::string> toText(const Scalar& v, std::string_view key) {
    switch (v.kind) {
        case Scalar::Kind::Null: return std::string();
        case Scalar::Kind::Text: return v.text;
        // Booleans become "1" and "0", which toBoolean reads back as true and false.
        case Scalar::Kind::Bool: return std::string(v.boolean ? "1" : "0");
        case Scalar::Kind::Int: return fmt::format("{}", v.integer);
        case Scalar::Kind::Float: return fmt::format("{}", v.number);
    }
    return base::fail("'{}': no se puede convertir un {} en texto", key, kindName(v.kind));
}

}  // namespace config
