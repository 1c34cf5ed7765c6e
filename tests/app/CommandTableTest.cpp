#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace gemmary {
namespace {

using namespace CommandId;

struct MenuCase {
    int id;
    const char* menu;
    const char* text;
    const char* keys;
    const char* prompt; // nullptr: none
    EnableRule rule;
};

// What a user reads in the menus and the status bar, and when the command may run.
const MenuCase kMenuCases[] = {
    {Search, "&File", "&Search for Duplicate Files", "", "Search for duplicate files\nSearch", EnableRule::Always},
    {Open, "&File", "&Open", "Return; Enter", "Open an existing document\nOpen", EnableRule::HasSelection},
    {SaveAs, "&File", "Save &As...", "Ctrl+S", "Save the active document with a new name\nSave As", EnableRule::HasRows},
    {Print, "&File", "&Print...", "Ctrl+P", "Print the active document\nPrint", EnableRule::HasRows},
    {PrintSetup, "&File", "P&rint Setup...", "", "Change the printer and printing options\nPrint Setup",
     EnableRule::Always},
    {Exit, "&File", "E&xit", "", "Quit the application\nExit", EnableRule::Always},
    {SelectAll, "&Edit", "&Select All", "Ctrl+A", nullptr, EnableRule::HasRows},
    {SelectDuplicates, "&Edit", "S&elect All Duplicates", "", "Select all duplicate files\nSelect Duplicates",
     EnableRule::HasRows},
    {Copy, "&Edit", "&Copy", "Ctrl+C; Ctrl+Ins", nullptr, EnableRule::HasRows},
    {Delete, "&Edit", "&Delete", "Del; Shift+Del", "Delete selected file(s)\nDelete", EnableRule::HasSelection},
    {CompareBeforeDelete, "&Edit", "Co&mpare Contents Before Deleting", "",
     "Compare each file with a copy that stays, byte for byte, before deleting it\nCompare Before Deleting",
     EnableRule::Always},
    {Find, "&Edit", "&Find", "Ctrl+F", "Find the specified text\nFind", EnableRule::HasRows},
    {FindNext, "&Edit", "Find &Next", "F3", "Repeat the last action\nRepeat", EnableRule::HasRows},
    {ViewToolbar, "&View", "&Toolbar", "", "Show or hide the toolbar\nToggle Toolbar", EnableRule::Always},
    {ViewStatusBar, "&View", "&Status Bar", "", "Show or hide the status bar\nToggle Status Bar", EnableRule::Always},
    {Properties, "&View", "Pr&operties", "", "File Properties\nProperties", EnableRule::HasSelection},
    {Explore, "&View", "&Explore Directory", "", "Explore directory where selected file resides\nExplore",
     EnableRule::HasSelection},
    {HelpContents, "&Help", "&Contents", "F1", "Show the user manual\nHelp", EnableRule::Always},
    {HelpSearch, "&Help", "&Search", "", "Search the user manual\nHelp Search", EnableRule::Always},
    {About, "&Help", "&About Gemmary...", "", "Display program information and version\nAbout", EnableRule::Always},
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.id; }

class CommandRow : public ::testing::TestWithParam<MenuCase> {};

TEST_P(CommandRow, HasItsTextKeysPromptRuleAndMenu)
{
    const MenuCase& c = GetParam();
    const CommandInfo* command = FindCommand(c.id);
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(command->text, c.text);
    EXPECT_STREQ(command->keys, c.keys);
    if (c.prompt)
        EXPECT_STREQ(command->prompt, c.prompt);
    else
        EXPECT_EQ(command->prompt, nullptr);
    EXPECT_EQ(command->rule, c.rule);
    int found = 0;
    for (const MenuInfo& menu : Menus())
        for (const int id : menu.items)
            if (id == c.id) {
                EXPECT_STREQ(menu.title, c.menu);
                ++found;
            }
    EXPECT_EQ(found, 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRow, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::to_string(info.param.id); });

TEST(CommandTableTest, MenusHoldEveryCommandInOrderWithSeparators)
{
    const std::vector<std::vector<int>> expected = {
        {Search, 0, Open, SaveAs, 0, Print, PrintSetup, 0, Exit},
        {SelectAll, SelectDuplicates, Copy, Delete, CompareBeforeDelete, 0, Find, FindNext},
        {ViewToolbar, ViewStatusBar, 0, Properties, Explore},
        {HelpContents, HelpSearch, 0, About},
    };
    ASSERT_EQ(Menus().size(), expected.size());
    std::set<int> ids;
    for (std::size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(std::vector<int>(Menus()[m].items.begin(), Menus()[m].items.end()), expected[m]) << m;
        for (int id : Menus()[m].items)
            if (id) {
                EXPECT_TRUE(ids.insert(id).second) << id;
            }
    }
    EXPECT_EQ(ids.size(), Commands().size()); // every command is in a menu, once
}

TEST(CommandTableTest, ToolbarOrderAndEveryButtonHasTwoIcons)
{
    const std::vector<int> expected = {Search, 0, Properties, Explore, 0, SaveAs, 0, Print, About};
    EXPECT_EQ(std::vector<int>(ToolbarButtons().begin(), ToolbarButtons().end()), expected);
    for (int id : ToolbarButtons()) {
        if (!id)
            continue;
        const CommandInfo* command = FindCommand(id);
        ASSERT_NE(command, nullptr);
        EXPECT_NE(command->themeIcon, nullptr) << id;
        EXPECT_NE(command->ownIcon, nullptr) << id;
    }
}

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
    CommandInfo command{1, "x", "", nullptr, nullptr, nullptr, c.rule, true, false, false};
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
