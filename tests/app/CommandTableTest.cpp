#include "app/CommandTable.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

// The rows of the table (texts, keys, prompts, menus, toolbar, object names) are checked where the
// window has built them from it, in MainFrameTest; here, the enable rules.

struct EnableCase {
    EnableRule rule;
    int rows;
    int selected;
    bool enabled;
};

void PrintTo(const EnableCase& c, std::ostream* os)
{
    *os << int(c.rule) << " rows " << c.rows << " selected " << c.selected;
}

class EnableRules : public ::testing::TestWithParam<EnableCase> {};

TEST_P(EnableRules, FollowRowsAndSelection)
{
    const EnableCase& c = GetParam();
    CommandInfo command{1, "X", "x", "", nullptr, nullptr, nullptr, c.rule, true, false, false};
    EXPECT_EQ(IsCommandEnabled(command, c.rows, c.selected), c.enabled);
    command.available = false; // a command still to come is never enabled
    EXPECT_FALSE(IsCommandEnabled(command, c.rows, c.selected));
}

INSTANTIATE_TEST_SUITE_P(Rules, EnableRules,
                         ::testing::Values(EnableCase{EnableRule::Always, 0, 0, true},
                                           EnableCase{EnableRule::HasRows, 0, 0, false},
                                           EnableCase{EnableRule::HasRows, 1, 0, true},
                                           EnableCase{EnableRule::HasSelection, 5, 0, false},
                                           EnableCase{EnableRule::HasSelection, 5, 1, true}));

} // namespace
} // namespace gemmary
