/*
 * Checks that the small and capital letters of the globals pair up by index and that the combined
 * set contains both.
 */
#include "core/Globals.h"
#include <gtest/gtest.h>

TEST(Globals, LetterSetsAreCaseTwins)
{
    const auto& g = core::globals();
    // A fatal check, because the loop indexes both strings by one size.
    ASSERT_EQ(g.LowLetter.size(), g.HighLetter.size());
    for (int i = 0; i < g.LowLetter.size(); ++i)
        EXPECT_EQ(g.LowLetter[i].toUpper(), g.HighLetter[i]) << i;
    EXPECT_EQ(g.AllLetter.size(), g.LowLetter.size() * 2 + 43);
    EXPECT_TRUE(g.AllLetter.contains(QStringLiteral("ё")));
    EXPECT_TRUE(g.AllLetter.contains(QStringLiteral("Ё")));
}
