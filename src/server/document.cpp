/*
 * Turns a parsed JSON value into a PrintRequest: the printer selection, the charset and each line.
 * The keys of a line are kept in three tables by JSON type, each pairing a key with a pointer to
 * the Line member it fills, and readFields walks a table in order. Every failure carries a path
 * such as "lines[2].width", built from the line's index and the key. A missing "printer" or
 * "lines" member is read as JSON null.
 */
#include "server/document.h"

#include <fmt/format.h>

namespace server {
namespace {

// Pairs a JSON key with the Line member of type T that receives it, so one loop can fill every
// field of that type.
template <typename T>
struct Field {
    std::string_view key;
    T Line::*member;
};

// The keys of a line by JSON type; a table keeps key and member side by side.
constexpr Field<std::string> lineTexts[] = {
    {"type", &Line::type},
    {"content", &Line::content},
    {"align", &Line::align},
    {"font", &Line::font},
    {"sep_char", &Line::sepChar},
    {"qr_error_correction", &Line::qrErrorCorrection},
    {"image_data", &Line::imageData},
    {"image_format", &Line::imageFormat},
    {"raw_hex", &Line::rawHex},
};

// Integer keys. No range is checked here: negative or oversized values are kept as read, for the
// job builder to handle.
constexpr Field<int64_t> lineNumbers[] = {
    {"underline", &Line::underline},
    {"width", &Line::width},
    {"height", &Line::height},
    {"sep_width", &Line::sepWidth},
    {"lines", &Line::lines},
    {"feed_lines", &Line::feedLines},
    {"drawer_pin", &Line::drawerPin},
    {"drawer_on_time", &Line::drawerOnTime},
    {"drawer_off_time", &Line::drawerOffTime},
    {"qr_size", &Line::qrSize},
    {"barcode_width", &Line::barcodeWidth},
    {"barcode_height", &Line::barcodeHeight},
    {"image_max_width", &Line::imageMaxWidth},
    {"image_threshold", &Line::imageThreshold},
};

constexpr Field<bool> lineFlags[] = {
    {"bold", &Line::bold},
    {"italic", &Line::italic},
    {"invert", &Line::invert},
};

// TRY returns at the first field whose value has the wrong JSON type, so later fields in the table
// are not read.
template <typename T, size_t N>
base::Result<void> readFields(const base::Json& j, const Field<T> (&fields)[N], Line& line,
                              std::string_view at) {
    for (const auto& f : fields)
        TRY(base::readField(j, f.key, line.*f.member, base::FieldPath(at, f.key)));
    return {};
}

// at names the line by its position in the array, for example "lines[1]", so an error points at
// the offending entry.
base::Result<Line> lineFromJSON(const base::Json& j, size_t index) {
    const std::string at = fmt::format("lines[{}]", index);
    TRY(base::expectObject(j, at));
    Line line;
    TRY(readFields(j, lineTexts, line, at));
    TRY(readFields(j, lineNumbers, line, at));
    TRY(readFields(j, lineFlags, line, at));
    return line;
}

// A missing key yields a single static null, so an absent member reads the same as an explicit
// null.
const base::Json& memberOrNull(const base::Json& object, std::string_view key) {
    static const base::Json null;
    const base::Json* m = base::findMember(object, key);
    return m == nullptr ? null : *m;
}

base::Result<std::vector<Line>> linesFromJSON(const base::Json& j) {
    std::vector<Line> lines;
    // A null or missing "lines" gives an empty list rather than an error.
    if (j.is_null()) return lines;
    if (!j.is_array())
        return base::fail("no se puede leer {} en el campo lines de tipo lista", j.type_name());
    lines.reserve(j.size());
    // The first failing line stops the whole read, and its error carries that line's index.
    for (size_t i = 0; i < j.size(); ++i) lines.push_back(TRY(lineFromJSON(j[i], i)));
    return lines;
}

}  // namespace

base::Result<PrinterTarget> printerTargetFromJSON(const base::Json& j) {
    TRY(base::expectObject(j, "printer"));
    PrinterTarget t;
    TRY(base::readField(j, "name", t.name, "printer.name"));
    TRY(base::readField(j, "ip", t.ip, "printer.ip"));
    TRY(base::readField(j, "port", t.port, "printer.port"));
    TRY(base::readField(j, "com_port", t.comPort, "printer.com_port"));
    TRY(base::readField(j, "baud_rate", t.baudRate, "printer.baud_rate"));
    TRY(base::readField(j, "spooler_name", t.spoolerName, "printer.spooler_name"));
    TRY(base::readField(j, "dialect", t.dialect, "printer.dialect"));
    return t;
}

base::Result<PrintRequest> printRequestFromJSON(const base::Json& j) {
    TRY(base::expectObject(j, "PrintRequest"));
    PrintRequest req;
    // A missing "printer" member goes through the same null path; expectObject accepts null here,
    // as the "{}" case in the tests shows.
    req.printer = TRY(printerTargetFromJSON(memberOrNull(j, "printer")));
    TRY(base::readField(j, "charset", req.charset, "charset"));
    req.lines = TRY(linesFromJSON(memberOrNull(j, "lines")));
    return req;
}

}  // namespace server
