// The print document of POST /print: its lines, the printer selection and their JSON reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace server {

// One line of a print document. Every field may be absent; numeric fields use 0 for
// "the default of this line type", which the job builder fills in.
struct Line {
    // Braced defaults everywhere, so a designated initializer may name only some fields.
    std::string type{};  // compared exactly: "text", "qr", "cut_full", ...
    std::string content{};
    std::string align{};  // "center" or "right", any letter case; else left
    bool bold = false;
    int64_t underline = 0;
    bool italic = false;
    bool invert = false;
    int64_t width = 0;
    int64_t height = 0;
    std::string font{};  // "B" or "C", any letter case; else font A
    std::string sepChar{};
    int64_t sepWidth = 0;
    int64_t lines = 0;
    int64_t feedLines = 0;
    int64_t drawerPin = 0;
    int64_t drawerOnTime = 0;
    int64_t drawerOffTime = 0;
    int64_t qrSize = 0;
    std::string qrErrorCorrection{};  // "L", "Q" or "H", any letter case; else M
    int64_t barcodeWidth = 0;
    int64_t barcodeHeight = 0;
    std::string imageData{};
    std::string imageFormat{};
    int64_t imageMaxWidth = 0;
    int64_t imageThreshold = 0;
    std::string rawHex{};

    bool operator==(const Line&) const = default;
};

// The printer a request selects: a configured name, or a target described in place.
struct PrinterTarget {
    std::string name{};
    std::string ip{};
    int64_t port = 0;  // 0: 9100
    std::string comPort{};
    int64_t baudRate = 0;  // 0: 9600
    std::string spoolerName{};
    std::string dialect{};  // for a target described in place; "star" or ESC/POS

    bool operator==(const PrinterTarget&) const = default;
};

struct PrintRequest {
    PrinterTarget printer;
    std::string charset{};  // "utf8" in any letter case, else Latin-1
    std::vector<Line> lines;

    bool operator==(const PrintRequest&) const = default;
};

// Read with keys matched exactly first and otherwise ignoring case; unknown keys are
// skipped, null leaves a field at its zero value, and a value of another JSON type fails.
[[nodiscard]] base::Result<PrinterTarget> printerTargetFromJSON(const base::Json& value);
[[nodiscard]] base::Result<PrintRequest> printRequestFromJSON(const base::Json& value);

}  // namespace server
