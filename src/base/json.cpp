#include "base/json.h"

#include <span>
#include <spanstream>

#include "base/format.h"

namespace base {
namespace {

template <typename J>
std::string htmlSafe(const J& value) {
    // Indent -1 gives compact output, and ensure_ascii false keeps non-ASCII text as UTF-8. The
    // replace handler substitutes U+FFFD for invalid bytes instead of throwing.
    const std::string raw = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Outside strings JSON never holds these three characters, so a plain replace is exact.
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        if (c == '<') out += "\\u003c";
        else if (c == '>') out += "\\u003e";
        else if (c == '&') out += "\\u0026";
        else out.push_back(c);
    }
    return out;
}

// All three numeric kinds report "number". Null and any other kind fall through to "null".
std::string_view typeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::string: return "string";
        case Json::value_t::boolean: return "bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        case Json::value_t::array: return "array";
        case Json::value_t::object: return "object";
        default: return "null";
    }
}

std::unexpected<Error> wrongType(const Json& v, const FieldPath& path, std::string_view want) {
    // A number includes its text, so 1.5 reads as "number 1.5" and the message shows which value
    // was refused.
    const std::string what = v.is_number() ? "number " + v.dump() : std::string(typeName(v));
    return fail("no se puede leer {} en el campo {} de tipo {}", what, path.text(), want);
}

}  // namespace

// With no child the parent is the whole path. Callers pass composed paths such as
// "printers[0].port" this way.
std::string FieldPath::text() const {
    if (child.empty()) return std::string(parent);
    return std::string(parent) + "." + std::string(child);
}

std::string jsonText(const Json& value) { return htmlSafe(value); }
std::string jsonText(const nlohmann::json& value) { return htmlSafe(value); }

Result<Json> parseJson(std::string_view text) {
    // Text that is only white space also fails with "EOF", before any parsing.
    if (trimSpace(text).empty()) return fail("EOF");
    // A stream stops after the first value, as the callers want, and a span stream reads the
    // body where it lies instead of copying it.
    std::ispanstream in{std::span<const char>(text.data(), text.size())};
    Json value;
    try {
        in >> value;
    } catch (const Json::parse_error& ex) {
        // A failure position past the end of the text means the parser needed more input, so it
        // reads as "unexpected EOF".
        if (ex.byte > text.size()) return fail("unexpected EOF");
        return fail("sintaxis JSON inválida cerca del byte {}", ex.byte);
    }
    return value;
}

const Json* findMember(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    // The exact lookup runs first, so with {"Name":"b","name":"a"} the key "name" finds "a" even
    // though "Name" comes earlier.
    if (auto it = object.find(key); it != object.end()) return &*it;
    // The fallback scans in document order and returns the first member whose key folds equal.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (equalFold(it.key(), key)) return &it.value();
    return nullptr;
}

Result<void> readField(const Json& object, std::string_view key, std::string& out, FieldPath path) {
    const Json* v = findMember(object, key);
    // A missing member or null leaves the caller's value as it was.
    if (v == nullptr || v->is_null()) return {};
    if (!v->is_string()) return wrongType(*v, path, "string");
    out = v->get<std::string>();
    return {};
}

Result<void> readField(const Json& object, std::string_view key, int64_t& out, FieldPath path) {
    const Json* v = findMember(object, key);
    if (v == nullptr || v->is_null()) return {};
    // Non-negative integers are stored as unsigned. Values above INT64_MAX, such as
    // 18446744073709551615, are refused here instead of wrapping, and floats such as 1.5 fail the
    // integer test.
    if (v->is_number_integer() && !(v->is_number_unsigned() && v->get<uint64_t>() > INT64_MAX)) {
        out = v->get<int64_t>();
        return {};
    }
    return wrongType(*v, path, "int64");
}

Result<void> readField(const Json& object, std::string_view key, bool& out, FieldPath path) {
    const Json* v = findMember(object, key);
    if (v == nullptr || v->is_null()) return {};
    if (!v->is_boolean()) return wrongType(*v, path, "bool");
    out = v->get<bool>();
    return {};
}

// Null is accepted, so a missing section reads as an empty record.
Result<void> expectObject(const Json& value, std::string_view path) {
    if (value.is_object() || value.is_null()) return {};
    return fail("no se puede leer {} en el campo {} de tipo objeto", typeName(value), path);
}

}  // namespace base
