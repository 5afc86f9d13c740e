#include <string>

#include <gtest/gtest.h>

#include "printer/printer.h"
#include "process_probe.h"

namespace printer {
namespace {

using namespace std::literals;

// Where CUPS is the spooler, point it at a server that is not there, so that no system
// service answers; the Windows spooler ignores the variable.
testing_support::ScopedEnv noSystemSpooler() {
    return testing_support::ScopedEnv("CUPS_SERVER", "/nonexistent/tesk-printer-test/cups.sock");
}

// An unknown queue fails at the open, also for an empty job, which creates no document.
TEST(SpoolerPrinterTest, UnknownPrinterFailsAtOpenWithTheQuotedName) {
    auto env = noSystemSpooler();
    struct Case {
        std::string name;
        std::string quoted;
        std::string job;
    };
    for (const Case& c : {
             Case{"tesk-no-such-printer", R"("tesk-no-such-printer")", "\x1b@hola\n"},
             Case{"tesk-no-such-printer", R"("tesk-no-such-printer")", ""},
             Case{R"(caja "2"\tesk)", R"("caja \"2\"\\tesk")", "x"},
         }) {
        SpoolerPrinter printer("spooler:" + c.name, c.name);
        auto printed = printer.Print(c.job);
        ASSERT_FALSE(printed.has_value()) << c.name;
        EXPECT_EQ(printed.error().message(), "OpenPrinter(" + c.quoted + ") falló");
        ASSERT_NE(printed.error().cause(), nullptr);
        EXPECT_FALSE(printed.error().cause()->text().empty());
    }
}

TEST(SpoolerPrinterTest, NameWithZeroCharacterIsRefused) {
    SpoolerPrinter printer("caja", "Caja\0Otra"s);
    auto printed = printer.Print("x");
    ASSERT_FALSE(printed.has_value());
    EXPECT_EQ(printed.error().text(),
              "nombre de impresora inválido: el nombre contiene un carácter nulo");
}

}  // namespace
}  // namespace printer
