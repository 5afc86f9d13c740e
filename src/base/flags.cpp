/*
 * Keeps each defined flag in its own heap-allocated Flag, so the references that String, Bool and
 * Uint return stay valid as the vector grows. Parse walks the words from left to right and writes
 * values into those records. It stops at the first plain word, a lone "-" or "--", and keeps the
 * remaining words in rest_. A help request is reported only for -help or -h when no flag has that
 * name. usage lists the flags sorted by name.
 */
#include "base/flags.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/format.h"

namespace base {

struct FlagSet::Flag {
    enum class Kind { String, Bool, Uint };
    std::string name;
    std::string help;
    Kind kind = Kind::String;
    std::string text;
    bool boolean = false;
    uint64_t number = 0;
    // The default as usage prints it, where empty means none is printed: a quoted string, "true"
    // only for a true boolean, and empty for a zero uint.
    std::string fallbackShown;
};

FlagSet::FlagSet(std::string program) : program_(std::move(program)) {}
FlagSet::~FlagSet() = default;

namespace {

// Accepts only the twelve spellings listed. Any other word, for example "yes", leaves out
// untouched and returns false.
bool parseBool(std::string_view s, bool& out) {
    if (s == "1" || s == "t" || s == "T" || s == "true" || s == "TRUE" || s == "True") {
        out = true;
        return true;
    }
    if (s == "0" || s == "f" || s == "F" || s == "false" || s == "FALSE" || s == "False") {
        out = false;
        return true;
    }
    return false;
}

// strconv.ParseUint with base 0: 0x, 0o, 0b or a leading 0 for octal.
bool parseUint(std::string_view s, uint64_t& out) {
    int base = 10;
    // `| 0x20` lowercases the letter. "0x1F" gives base 16 and the value 31, and "017" gives base
    // 8 and the value 15. A lone "0" stays decimal. "09" gives base 8, so the 9 fails the digit
    // check.
    if (s.size() >= 2 && s[0] == '0') {
        const char p = static_cast<char>(s[1] | 0x20);
        base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 8;
        if (p == 'x' || p == 'o' || p == 'b') s.remove_prefix(2);
    }
    // Rejects an empty value, and also a bare prefix such as "0x".
    if (s.empty()) return false;
    uint64_t value = 0;
    for (char c : s) {
        // Any character other than a hex digit maps to 99, which is above every base, so the digit
        // check rejects it.
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
        if (d >= base) return false;
        // Fails before value × base + d could pass UINT64_MAX, so a value that overflows is
        // rejected instead of wrapping around.
        if (value > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    out = value;
    return true;
}

}  // namespace

std::string& FlagSet::String(std::string name, std::string fallback, std::string help) {
    auto f = std::make_unique<Flag>();
    *f = Flag{std::move(name), std::move(help), Flag::Kind::String, fallback, false, 0, quote(fallback)};
    flags_.push_back(std::move(f));
    return flags_.back()->text;
}

bool& FlagSet::Bool(std::string name, bool fallback, std::string help) {
    auto f = std::make_unique<Flag>();
    *f = Flag{std::move(name), std::move(help), Flag::Kind::Bool, "", fallback, 0, fallback ? "true" : ""};
    flags_.push_back(std::move(f));
    return flags_.back()->boolean;
}

uint64_t& FlagSet::Uint(std::string name, uint64_t fallback, std::string help) {
    auto f = std::make_unique<Flag>();
    *f = Flag{std::move(name), std::move(help), Flag::Kind::Uint, "", false, fallback,
              fallback == 0 ? "" : fmt::format("{}", fallback)};
    flags_.push_back(std::move(f));
    return flags_.back()->number;
}

FlagSet::Flag* FlagSet::find(std::string_view name) {
    for (auto& f : flags_)
        if (f->name == name) return f.get();
    return nullptr;
}

FlagSet::Outcome FlagSet::Parse(const std::vector<std::string>& args) {
    size_t i = 0;
    while (i < args.size()) {
        const std::string& word = args[i];
        // A word without a leading dash, or a lone "-", ends the flags and stays in rest_.
        if (word.size() < 2 || word[0] != '-') break;
        if (word == "--") {
            ++i;
            break;
        }
        const size_t dashes = word[1] == '-' ? 2 : 1;
        std::string name = word.substr(dashes);
        // Rejects words such as "---x", "-=x" and "--".
        if (name.empty() || name[0] == '-' || name[0] == '=') {
            error_ = fmt::format("sintaxis de flag incorrecta: {}", word);
            return Outcome::Error;
        }
        ++i;
        std::string value;
        bool hasValue = false;
        // "-port=9100" splits into the name "port" and the value "9100". "-cmd=" gives an empty
        // value that still counts as given.
        if (const auto eq = name.find('=', 1); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        Flag* flag = find(name);
        if (flag == nullptr) {
            // help and h act as a help request only while no flag of that name is defined.
            if (name == "help" || name == "h") return Outcome::Help;
            error_ = fmt::format("flag no definido: -{}", name);
            return Outcome::Error;
        }
        if (flag->kind == Flag::Kind::Bool) {
            // A boolean takes a value only after '='. "-version false" sets true, and then the
            // plain word "false" ends the flags.
            if (!hasValue) flag->boolean = true;
            else if (!parseBool(value, flag->boolean)) {
                error_ = fmt::format("valor booleano inválido {} para -{}", quote(value), name);
                return Outcome::Error;
            }
            continue;
        }
        // A flag that is not boolean takes the next word even if it starts with a dash, so "-cmd
        // -x" sets cmd to "-x".
        if (!hasValue && i < args.size()) {
            value = args[i++];
            hasValue = true;
        }
        if (!hasValue) {
            error_ = fmt::format("el flag necesita un valor: -{}", name);
            return Outcome::Error;
        }
        // parseUint writes only on success, so after a failure the flag keeps its earlier number.
        if (flag->kind == Flag::Kind::String) flag->text = value;
        else if (!parseUint(value, flag->number)) {
            error_ = fmt::format("valor inválido {} para el flag -{}", quote(value), name);
            return Outcome::Error;
        }
    }
    rest_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return Outcome::Parsed;
}

std::string FlagSet::usage() const {
    std::string out = fmt::format("Uso de {}:\n", program_);
    std::vector<const Flag*> sorted;
    for (const auto& f : flags_) sorted.push_back(f.get());
    // Sorts a separate vector of pointers, so flags_ stays in the order the flags were defined.
    std::sort(sorted.begin(), sorted.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });
    for (const Flag* f : sorted) {
        const char* type = f->kind == Flag::Kind::String ? " string" : f->kind == Flag::Kind::Uint ? " uint" : "";
        // Each entry reads "  -name type" and then a new line with the help text. For example,
        // "-restart-delay uint" is followed by its help and "(por defecto 5)".
        out += fmt::format("  -{}{}\n    \t{}", f->name, type, f->help);
        // Also skips a shown default made of just two double quotes.
        if (!f->fallbackShown.empty() && f->fallbackShown != "\"\"")
            out += fmt::format(" (por defecto {})", f->fallbackShown);
        out += "\n";
    }
    return out;
}

}  // namespace base
