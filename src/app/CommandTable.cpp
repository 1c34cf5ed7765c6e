#include "app/CommandTable.h"

#include <algorithm>

namespace gemmary {
namespace {

using R = EnableRule;
using namespace CommandId;

// id, text, keys, prompt, theme icon, own icon, rule, available, list keys, checkable
constexpr CommandInfo kCommands[] = {
    {Search, "&Search for Duplicate Files", "", "Search for duplicate files\nSearch", "edit-find",
     ":/icons/search.svg", R::Always, true, false, false},
    {Open, "&Open", "Return; Enter", "Open an existing document\nOpen", nullptr, nullptr, R::HasSelection, true,
     false, false},
    {SaveAs, "Save &As...", "Ctrl+S", "Save the active document with a new name\nSave As", "document-save-as",
     ":/icons/save-as.svg", R::HasRows, true, false, false},
    {Print, "&Print...", "Ctrl+P", "Print the active document\nPrint", "document-print", ":/icons/print.svg",
     R::HasRows, true, false, false},
    {PrintSetup, "P&rint Setup...", "", "Change the printer and printing options\nPrint Setup", nullptr, nullptr,
     R::Always, true, false, false},
    {Exit, "E&xit", "", "Quit the application\nExit", nullptr, nullptr, R::Always, true, false, false},

    {SelectAll, "&Select All", "Ctrl+A", nullptr, nullptr, nullptr, R::HasRows, true, true, false},
    {SelectDuplicates, "S&elect All Duplicates", "", "Select all duplicate files\nSelect Duplicates", nullptr,
     nullptr, R::HasRows, true, false, false},
    {Copy, "&Copy", "Ctrl+C; Ctrl+Ins", nullptr, nullptr, nullptr, R::HasRows, true, false, false},
    {Delete, "&Delete", "Del; Shift+Del", "Delete selected file(s)\nDelete", nullptr, nullptr, R::HasSelection,
     true, false, false},
    {CompareBeforeDelete, "Co&mpare Contents Before Deleting", "",
     "Compare each file with a copy that stays, byte for byte, before deleting it\nCompare Before Deleting",
     nullptr, nullptr, R::Always, true, false, true},
    {Find, "&Find", "Ctrl+F", "Find the specified text\nFind", nullptr, nullptr, R::HasRows, true, true, false},
    {FindNext, "Find &Next", "F3", "Repeat the last action\nRepeat", nullptr, nullptr, R::HasRows, true, true,
     false},

    {ViewToolbar, "&Toolbar", "", "Show or hide the toolbar\nToggle Toolbar", nullptr, nullptr, R::Always, true,
     false, true},
    {ViewStatusBar, "&Status Bar", "", "Show or hide the status bar\nToggle Status Bar", nullptr, nullptr,
     R::Always, true, false, true},
    {Properties, "Pr&operties", "", "File Properties\nProperties", "document-properties",
     ":/icons/properties.svg", R::HasSelection, true, false, false},
    {Explore, "&Explore Directory", "", "Explore directory where selected file resides\nExplore", "folder-open",
     ":/icons/explore.svg", R::HasSelection, true, false, false},

    {HelpContents, "&Contents", "F1", "Show the user manual\nHelp", nullptr, nullptr, R::Always, true, false,
     false},
    {HelpSearch, "&Search", "", "Search the user manual\nHelp Search", nullptr, nullptr, R::Always, true, false,
     false},
    {About, "&About Gemmary...", "", "Display program information and version\nAbout", "help-about",
     ":/icons/about.svg", R::Always, true, false, false},
};

constexpr int kFile[] = {Search, 0, Open, SaveAs, 0, Print, PrintSetup, 0, Exit};
constexpr int kEdit[] = {SelectAll, SelectDuplicates, Copy, Delete, CompareBeforeDelete, 0, Find, FindNext};
constexpr int kView[] = {ViewToolbar, ViewStatusBar, 0, Properties, Explore};
constexpr int kHelp[] = {HelpContents, HelpSearch, 0, About};

const MenuInfo kMenus[] = {
    {"&File", kFile},
    {"&Edit", kEdit},
    {"&View", kView},
    {"&Help", kHelp},
};

constexpr int kToolbar[] = {Search, 0, Properties, Explore, 0, SaveAs, 0, Print, About};

// The commands that start a job or change the list: off while a job runs.
constexpr int kJobCommands[] = {Search, Delete};

} // namespace

std::span<const CommandInfo> Commands() { return kCommands; }

const CommandInfo* FindCommand(int id)
{
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [id](const CommandInfo& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

std::span<const MenuInfo> Menus() { return kMenus; }

std::span<const int> ToolbarButtons() { return kToolbar; }

bool IsCommandEnabled(const CommandInfo& command, int rowCount, int selectedCount, bool busy)
{
    if (!command.available)
        return false;
    if (busy && std::find(std::begin(kJobCommands), std::end(kJobCommands), command.id) != std::end(kJobCommands))
        return false;
    switch (command.rule) {
    case EnableRule::Always:
        return true;
    case EnableRule::HasRows:
        return rowCount > 0;
    case EnableRule::HasSelection:
        return selectedCount > 0;
    }
    return false;
}

} // namespace gemmary
