// A saved config.yaml must read back to the same values in an independent YAML reader.
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "base/json.h"
#include "config/config_json.h"
#include "config/save.h"
#include "temp_dir.h"

namespace {

// Runs a shell command and returns all of its stdout; a failed popen yields an empty string.
std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buf[4096];
    while (pipe && std::fgets(buf, sizeof buf, pipe.get()) != nullptr) out += buf;
    return out;
}

TEST(ConfigPyYamlTest, PyYamlReadsWhatSaveWrote) {
    config::Config cfg;
    // The key mixes a comment sign, quotes, a backslash and non-ASCII text, so the writer must
    // quote and escape it correctly.
    cfg.server = {"0.0.0.0", 9000, "k: #1 \"x\" \\ ñ"};
    cfg.escpos = {true, "ascii"};
    cfg.update = {false, "https://h/printer/{channel}/manifest.json", "", 12};
    // Names that YAML 1.1 reads as booleans, numbers, a sequence item or null, and names with tabs
    // and newlines, check that every string reads back as the same string.
    cfg.printers = std::vector<config::PrinterConfig>{
        {"yes", "network", "192.168.1.100", 0, "", 0, 0, "star"},
        {"007", "usb", "", 0, "\\\\.\\COM10", 0, 3, ""},
        {"on", "network", "1.5", 9101},
        {"- tab\tnl\n", "network", "~"},
        {"Caja ñandú", "usb", "", 0, "/dev/ttyUSB0", 115200},
    };
    testing_support::TempDir dir;
    ASSERT_TRUE(config::saveTo(cfg, dir.path() / "config.yaml").has_value());
    const std::string script =
        "import json,sys,yaml; print(json.dumps(yaml.safe_load(open(sys.argv[1], encoding='utf-8')), ensure_ascii=False))";
    // The path is passed in single quotes as argv[1]. The script loads it with safe_load and
    // prints JSON with non-ASCII characters left as they are.
    const std::string out = run("python3 -c \"" + script + "\" '" + (dir.path() / "config.yaml").string() + "'");
    ASSERT_FALSE(out.empty());
    auto parsed = base::parseJson(out);
    ASSERT_TRUE(parsed.has_value()) << out;
    auto fromPython = config::fromJSON(*parsed);
    ASSERT_TRUE(fromPython.has_value()) << fromPython.error().text() << "\n" << out;
    // Equality with the original config shows that nothing was lost in either the YAML text or the
    // JSON conversion.
    EXPECT_EQ(*fromPython, cfg) << out;
}

}  // namespace
