/*
 * Implements the process-wide logger: a sink pointer guarded by one mutex, and logLine. logLine
 * stamps the local date and time, the base name of the calling file and its line, and adds a line
 * feed unless the message already ends with one. The line is built before the lock is taken, so
 * the mutex covers only the write and flush.
 */
#include "base/log.h"

#include <ctime>

#include <fmt/chrono.h>
#include <mutex>
#include <string>

namespace base {
namespace {

std::mutex sinkMutex;
std::FILE* sink = stderr;

// Both separators are accepted, so file names from either platform are cut to their last part.
std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void setLogSink(std::FILE* newSink) {
    std::lock_guard lock(sinkMutex);
    sink = newSink;
}

void logLine(std::string_view message, const std::source_location& where) {
    const std::tm tm = fmt::localtime(std::time(nullptr));
    // tm_year counts from 1900 and tm_mon from 0, hence the two adjustments.
    std::string line = fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02} {}:{}: {}",
                                   tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                   tm.tm_min, tm.tm_sec, baseName(where.file_name()),
                                   where.line(), message);
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    std::lock_guard lock(sinkMutex);
    std::fwrite(line.data(), 1, line.size(), sink);
    // Flushing after every line makes output visible at once, even when the sink is a buffered
    // file.
    std::fflush(sink);
}

}  // namespace base
