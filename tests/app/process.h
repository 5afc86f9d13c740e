// Starts a program the way a user would, in its own folder, and watches what it prints.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_support {

class Process {
public:
    // `runner` (for example Wine) is put in front of the program when not empty.
    Process(std::vector<std::string> argv, const std::filesystem::path& cwd,
            const std::map<std::string, std::string>& env = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void signal(int sig) const;
    // The exit status, or nothing if it did not end in time.
    std::optional<int> wait(std::chrono::milliseconds limit);
    [[nodiscard]] bool running();

    [[nodiscard]] std::string out() const;
    [[nodiscard]] std::string err() const;
    // Waits until standard error contains `text`.
    bool waitForErr(const std::string& text, std::chrono::milliseconds limit) const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path outFile_, errFile_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int freePort();

}  // namespace testing_support
