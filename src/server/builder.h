// The job builder: turns a print document into the command bytes of one printer job.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "server/dialect.h"
#include "server/document.h"

namespace server {

// Longest separator a line may ask for, ten full lines of the widest receipt printer;
// it keeps one short JSON line from growing the job without bound.
inline constexpr int64_t maxSeparatorWidth = 1000;
// Most bytes any QR symbol holds (numeric data at level L); the length fields of both
// dialects would wrap long before a larger value and turn data into commands.
inline constexpr size_t maxQRContent = 7089;

// The whole job for `dialect`: preamble, code page, then every line in order. Nothing is
// appended after the last line. The first failing line fails the job, and no bytes are
// returned: "linea %d (%q): %w".
[[nodiscard]] base::Result<std::string> buildJob(const PrintRequest& request, bool cancelChineseMode,
                                                 std::string_view separatorStyle, std::string_view dialect);

// One line through the builder; the separator style is the configuration's ("ascii" or
// box drawing).
[[nodiscard]] base::Result<void> applyLine(docBuilder& b, const Line& line, std::string_view separatorStyle);

// A "text" line: its styles, the text, then every style back to its default.
void applyText(docBuilder& b, const Line& line);

// A "separator" line: "solid" and "double" draw box lines unless the style is "ascii".
// Fails when the line asks for more than maxSeparatorWidth characters.
[[nodiscard]] base::Result<void> applySeparator(docBuilder& b, const Line& line,
                                                std::string_view separatorStyle);

// "center" and "right" in any letter case; anything else is left.
void applyAlignment(docBuilder& b, std::string_view align);

}  // namespace server
