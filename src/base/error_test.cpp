/*
 * Checks that wrapping builds a chain whose text joins the messages from outer to inner and that
 * it keeps the inner OS code. It also checks that TRY returns the wrapped error on failure or
 * yields the value on success, including inside a Result<void> function.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace base {
namespace {

Result<int> failing() { return fail("no se pudo conectar a {}", "10.0.0.1:9100"); }

Result<int> wrapped() {
    const int value = TRY(failing(), "error al imprimir");
    return value + 1;
}

Result<int> passing() { return 41; }

// The TRY prefix applies only on failure, so passing()'s 41 comes through and becomes 42.
Result<int> addsOne() { return TRY(passing(), "nunca") + 1; }

Result<void> voidChain() {
    // With no prefix, wrapped()'s error is passed on unchanged, so its text is exactly the same as
    // wrapped()'s.
    TRY(wrapped());
    return {};
}

TEST(ErrorTest, WrapKeepsTheChainAndJoinsItsText) {
    const Error inner("connection refused", 111);
    const Error outer = inner.wrap("no se pudo conectar").wrap("error al imprimir");
    EXPECT_EQ(outer.text(), "error al imprimir: no se pudo conectar: connection refused");
    EXPECT_EQ(outer.message(), "error al imprimir");
    ASSERT_NE(outer.cause(), nullptr);
    EXPECT_EQ(outer.cause()->text(), "no se pudo conectar: connection refused");
    EXPECT_EQ(outer.osCode(), 111);
}

TEST(ErrorTest, TryPropagatesWithPrefixAndYieldsValues) {
    EXPECT_EQ(wrapped().error().text(), "error al imprimir: no se pudo conectar a 10.0.0.1:9100");
    EXPECT_EQ(*addsOne(), 42);
    EXPECT_EQ(voidChain().error().text(), "error al imprimir: no se pudo conectar a 10.0.0.1:9100");
}

}  // namespace
}  // namespace base
