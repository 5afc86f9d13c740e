// A cupsd of the test's own: its configuration, spool, logs and a local socket in a
// temporary folder, stopped with the object. Nothing depends on a CUPS already running.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cups/cups.h>

#include "child_process.h"
#include "temp_dir.h"

namespace testing_support {

class PrivateCupsd {
public:
    PrivateCupsd() {
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"})
            std::filesystem::create_directories(dir_.path() / sub);
        // cupsd runs as root here and starts its backends as `lp`, which must reach the
        // spool files through these folders; it sets their owners and modes itself.
        std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
        dir_.write("cupsd.conf",
                   "Listen " + socket() +
                       "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        std::string files = "ServerRoot " + path("") + "\n";
        for (const auto& [key, sub] : {std::pair{"RequestRoot", "spool"},
                                       {"TempDir", "spool/tmp"},
                                       {"CacheDir", "cache"},
                                       {"StateDir", "state"},
                                       {"ErrorLog", "log/error_log"},
                                       {"AccessLog", "log/access_log"},
                                       {"PageLog", "log/page_log"}})
            files += std::string(key) + " " + path(sub) + "\n";
        dir_.write("cups-files.conf", files + "FileDevice No\n");
        // -f: stays in the foreground as our child, so the object can stop it.
        cupsd_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"cupsd", "-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")},
            dir_.path() / "cupsd.out");
    }

    // Waits until the server takes connections; false after ten seconds.
    [[nodiscard]] bool ready() const {
        return waitFor([this] {
            http_t* http = connect(1000);
            if (http == nullptr) return false;
            httpClose(http);
            return true;
        });
    }

    // A connection to this server, or null; the caller closes it with httpClose.
    [[nodiscard]] http_t* connect(int timeoutMs = 5000) const {
        return httpConnect2(socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, timeoutMs,
                            nullptr);
    }

    // Runs lpadmin against this server with the given arguments; true when it succeeded.
    bool lpadmin(std::vector<std::string> args) const {
        args.insert(args.begin(), {"lpadmin", "-h", socket()});
        ChildProcess run(args, dir_.path() / "lpadmin.out");
        return run.wait() == 0;
    }

    // Adds the enabled raw queue `name` whose device is a TCP listener on 127.0.0.1.
    bool addRawQueue(const std::string& name, int port) const {
        return lpadmin({"-p", name, "-v", "socket://127.0.0.1:" + std::to_string(port), "-E"});
    }

    [[nodiscard]] std::string socket() const { return path("cups.sock"); }
    [[nodiscard]] std::string logs() const {
        return dir_.read("cupsd.out") + dir_.read("log/error_log") + dir_.read("lpadmin.out");
    }

private:
    [[nodiscard]] std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    TempDir dir_;
    std::unique_ptr<ChildProcess> cupsd_;
};

}  // namespace testing_support
