/*
 * Tests that the command-line flag parser follows the rules of Go's flag package. Flags take one
 * or two dashes, and a value comes after "=" or as the next argument. Parsing stops at the first
 * plain word or at "--", -h and --help give Help, and malformed input gives Error with an exact
 * Spanish message. The parse helper registers the same four flags for every case and copies their
 * values after Parse, so each case starts from the defaults. The usage test checks the listing
 * order, each flag's type word and its default.
 */
#include "base/flags.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// Holds copies of the flag values and the error text. Copies are needed because the references
// returned by FlagSet point into an object that dies when parse returns.
struct Parsed {
    FlagSet::Outcome outcome;
    std::string cmd;
    bool version, restart;
    uint64_t delay;
    std::string error;
};

// Each call builds a new FlagSet with the defaults "run", false, true and 5, so no value carries
// over from one case to the next.
Parsed parse(std::vector<std::string> args) {
    FlagSet flags("tesk-printer");
    auto& cmd = flags.String("cmd", "run", "Comando");
    auto& version = flags.Bool("version", false, "Versión");
    auto& restart = flags.Bool("restart", true, "Reiniciar");
    auto& delay = flags.Uint("restart-delay", 5, "Segundos");
    const auto outcome = flags.Parse(args);
    return {outcome, cmd, version, restart, delay, flags.error()};
}

TEST(FlagsTest, GoSemantics) {
    using O = FlagSet::Outcome;
    // The cases trace the parsing rules. "-restart-delay 0x10" shows that an unsigned value takes
    // a 0x prefix and reads as 16. In "-version install -cmd x", a boolean flag does not consume
    // the next argument, so "install" ends the flags and -cmd keeps "run". After "--", the
    // following "-cmd x" is never read.
    const struct {
        std::vector<std::string> args;
        O outcome;
        std::string cmd;
        bool version, restart;
        uint64_t delay;
    } cases[] = {
        {{}, O::Parsed, "run", false, true, 5},
        {{"-cmd", "install"}, O::Parsed, "install", false, true, 5},
        {{"--cmd=stop"}, O::Parsed, "stop", false, true, 5},
        {{"install"}, O::Parsed, "run", false, true, 5},  // a plain word ends the flags
        {{"-cmd", "install", "-version"}, O::Parsed, "install", true, true, 5},
        {{"-restart=false", "-restart-delay", "0x10"}, O::Parsed, "run", false, false, 16},
        {{"-version", "install", "-cmd", "x"}, O::Parsed, "run", true, true, 5},
        {{"--", "-cmd", "x"}, O::Parsed, "run", false, true, 5},
        {{"-h"}, O::Help, "run", false, true, 5},
        {{"--help"}, O::Help, "run", false, true, 5},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        // Every expectation prints the argument list, so a failing case can be told apart from the
        // others.
        EXPECT_EQ(p.outcome, c.outcome) << testing::PrintToString(c.args);
        EXPECT_EQ(p.cmd, c.cmd) << testing::PrintToString(c.args);
        EXPECT_EQ(p.version, c.version) << testing::PrintToString(c.args);
        EXPECT_EQ(p.restart, c.restart) << testing::PrintToString(c.args);
        EXPECT_EQ(p.delay, c.delay) << testing::PrintToString(c.args);
    }
}

// Each case must fail with this exact text. In "-restart-delay -1", "-1" is taken as the value of
// a flag that needs one, and it is then refused because the flag is unsigned. "si" is not an
// accepted boolean spelling, and three dashes is a syntax error.
TEST(FlagsTest, MalformedLinesAreErrors) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"-x"}, "flag no definido: -x"},
        {{"-cmd"}, "el flag necesita un valor: -cmd"},
        {{"-restart-delay", "-1"}, "valor inválido \"-1\" para el flag -restart-delay"},
        {{"-restart=si"}, "valor booleano inválido \"si\" para -restart"},
        {{"---cmd"}, "sintaxis de flag incorrecta: ---cmd"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.outcome, FlagSet::Outcome::Error);
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(FlagsTest, UsageListsFlagsWithDefaults) {
    FlagSet flags("tesk-printer");
    flags.String("cmd", "run", "Comando: run | version");
    flags.Bool("version", false, "Imprime la versión y sale");
    flags.Uint("restart-delay", 5, "Segundos");
    // Flags are registered as cmd, version, restart-delay but are listed by name. A bool shows no
    // type word and no default when its default is false, and a string default is printed quoted.
    EXPECT_EQ(flags.usage(),
              "Uso de tesk-printer:\n"
              "  -cmd string\n    \tComando: run | version (por defecto \"run\")\n"
              "  -restart-delay uint\n    \tSegundos (por defecto 5)\n"
              "  -version\n    \tImprime la versión y sale\n");
}

}  // namespace
}  // namespace base
