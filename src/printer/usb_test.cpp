#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "printer/printer.h"

namespace printer {
namespace {

using namespace std::literals;

// A COM name that no machine has; on POSIX it is a path that does not exist either.
TEST(USBPrinterTest, MissingPortIsNotFound) {
    USBPrinter printer("caja", "COM250", 0, 1s);
    auto printed = printer.Print("x");
    ASSERT_FALSE(printed.has_value());
    EXPECT_EQ(printed.error().text(), "no se pudo abrir COM250: Serial port not found");
}

}  // namespace
}  // namespace printer
