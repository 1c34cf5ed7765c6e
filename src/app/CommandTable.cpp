/*
 * Keeps the command data in constant arrays and answers lookups over them. The kCommands rows hold
 * a command's texts, keys, icons and rule, while the menu and toolbar arrays hold just ids, so a
 * change to a row reaches both places. An id read from those arrays leads back to its row through
 * FindCommand. IsCommandEnabled keeps no state: its caller passes in the counts and the busy flag,
 * and has to ask again when one of them changes.
 */
#include "app/CommandTable.h"

#include <QtGlobal>

#include <algorithm>

namespace gemmary {
namespace {

using R = EnableRule;
using namespace CommandId;

// The translation context is kCommandsContext, spelled out for lupdate.
// id, name, text, keys, prompt, theme icon, own icon, rule, available, list keys, checkable
constexpr CommandInfo kCommands[] = {
    {Search, "Search", QT_TRANSLATE_NOOP("Commands", "&Search for Duplicate Files"), "",
     QT_TRANSLATE_NOOP("Commands", "Search for duplicate files\nSearch"), "edit-find", ":/icons/search.svg", R::Always,
     true, false, false},
    {Open, "Open", QT_TRANSLATE_NOOP("Commands", "&Open"), "Return; Enter",
     QT_TRANSLATE_NOOP("Commands", "Open an existing document\nOpen"), nullptr, nullptr, R::HasSelection, true, false,
     false},
    {SaveAs, "SaveAs", QT_TRANSLATE_NOOP("Commands", "Save &As..."), "Ctrl+S",
     QT_TRANSLATE_NOOP("Commands", "Save the active document with a new name\nSave As"), "document-save-as",
     ":/icons/save-as.svg", R::HasRows, true, false, false},
    {Print, "Print", QT_TRANSLATE_NOOP("Commands", "&Print..."), "Ctrl+P",
     QT_TRANSLATE_NOOP("Commands", "Print the active document\nPrint"), "document-print", ":/icons/print.svg",
     R::HasRows, true, false, false},
    {PrintSetup, "PrintSetup", QT_TRANSLATE_NOOP("Commands", "P&rint Setup..."), "",
     QT_TRANSLATE_NOOP("Commands", "Change the printer and printing options\nPrint Setup"), nullptr, nullptr,
     R::Always, true, false, false},
    {Exit, "Exit", QT_TRANSLATE_NOOP("Commands", "E&xit"), "",
     QT_TRANSLATE_NOOP("Commands", "Quit the application\nExit"), nullptr, nullptr, R::Always, true, false, false},

    {SelectAll, "SelectAll", QT_TRANSLATE_NOOP("Commands", "&Select All"), "Ctrl+A", nullptr,
     nullptr, nullptr, R::HasRows, true, true, false},
    {SelectDuplicates, "SelectDuplicates", QT_TRANSLATE_NOOP("Commands", "S&elect All Duplicates"), "",
     QT_TRANSLATE_NOOP("Commands", "Select all duplicate files\nSelect Duplicates"), nullptr, nullptr, R::HasRows,
     true, false, false},
    {Copy, "Copy", QT_TRANSLATE_NOOP("Commands", "&Copy"), "Ctrl+C; Ctrl+Ins", nullptr, nullptr,
     nullptr, R::HasRows, true, false, false},
    {Delete, "Delete", QT_TRANSLATE_NOOP("Commands", "&Delete"), "Del; Shift+Del",
     QT_TRANSLATE_NOOP("Commands", "Delete selected file(s)\nDelete"), nullptr, nullptr, R::HasSelection, true, false,
     false},
    {CompareBeforeDelete, "CompareBeforeDelete", QT_TRANSLATE_NOOP("Commands", "Co&mpare Contents Before Deleting"),
     "",
     QT_TRANSLATE_NOOP("Commands", "Compare each file with a copy that stays, byte for byte, before deleting it\n"
                                   "Compare Before Deleting"),
     nullptr, nullptr, R::Always, true, false, true},
    {Find, "Find", QT_TRANSLATE_NOOP("Commands", "&Find"), "Ctrl+F",
     QT_TRANSLATE_NOOP("Commands", "Find the specified text\nFind"), nullptr, nullptr, R::HasRows, true, true, false},
    {FindNext, "FindNext", QT_TRANSLATE_NOOP("Commands", "Find &Next"), "F3",
     QT_TRANSLATE_NOOP("Commands", "Repeat the last action\nRepeat"), nullptr, nullptr, R::HasRows, true, true, false},

    {ViewToolbar, "ViewToolbar", QT_TRANSLATE_NOOP("Commands", "&Toolbar"), "",
     QT_TRANSLATE_NOOP("Commands", "Show or hide the toolbar\nToggle Toolbar"), nullptr, nullptr, R::Always, true,
     false, true},
    {ViewStatusBar, "ViewStatusBar", QT_TRANSLATE_NOOP("Commands", "&Status Bar"), "",
     QT_TRANSLATE_NOOP("Commands", "Show or hide the status bar\nToggle Status Bar"), nullptr, nullptr, R::Always,
     true, false, true},
    {Properties, "Properties", QT_TRANSLATE_NOOP("Commands", "Pr&operties"), "",
     QT_TRANSLATE_NOOP("Commands", "File Properties\nProperties"), "document-properties", ":/icons/properties.svg",
     R::HasSelection, true, false, false},
    {Explore, "Explore", QT_TRANSLATE_NOOP("Commands", "&Explore Directory"), "",
     QT_TRANSLATE_NOOP("Commands", "Explore directory where selected file resides\nExplore"), "folder-open",
     ":/icons/explore.svg", R::HasSelection, true, false, false},

    {HelpContents, "HelpContents", QT_TRANSLATE_NOOP("Commands", "&Contents"), "F1",
     QT_TRANSLATE_NOOP("Commands", "Show the user manual\nHelp"), nullptr, nullptr, R::Always, true, false, false},
    {HelpSearch, "HelpSearch", QT_TRANSLATE_NOOP("Commands", "&Search"), "",
     QT_TRANSLATE_NOOP("Commands", "Search the user manual\nHelp Search"), nullptr, nullptr, R::Always, true, false,
     false},
    {About, "About", QT_TRANSLATE_NOOP("Commands", "&About Gemmary..."), "",
     QT_TRANSLATE_NOOP("Commands", "Display program information and version\nAbout"), "help-about",
     ":/icons/about.svg", R::Always, true, false, false},
};

// No CommandId is 0, which leaves 0 free to mean a separator. These nine entries give six commands
// in four blocks. An id added here needs a row in kCommands, or FindCommand has nothing to return
// for it.
constexpr int kFile[] = {Search, 0, Open, SaveAs, 0, Print, PrintSetup, 0, Exit};
// The comparison toggle sits right after Delete, the command whose behaviour it changes.
constexpr int kEdit[] = {SelectAll, SelectDuplicates, Copy, Delete, CompareBeforeDelete, 0, Find, FindNext};
constexpr int kView[] = {ViewToolbar, ViewStatusBar, 0, Properties, Explore};
constexpr int kHelp[] = {HelpContents, HelpSearch, 0, About};

// A MenuInfo holds a span, that is a pointer and a length, and not a copy of the ids. The arrays
// above have static storage, so the spans stay valid for the whole run of the program.
const MenuInfo kMenus[] = {
    {QT_TRANSLATE_NOOP("Commands", "&File"), kFile},
    {QT_TRANSLATE_NOOP("Commands", "&Edit"), kEdit},
    {QT_TRANSLATE_NOOP("Commands", "&View"), kView},
    {QT_TRANSLATE_NOOP("Commands", "&Help"), kHelp},
};

// These six commands are the rows of kCommands with a theme icon and an icon of our own. A button
// added here needs both filled in, as the other rows have nullptr there.
constexpr int kToolbar[] = {Search, 0, Properties, Explore, 0, SaveAs, 0, Print, About};

// The commands that start a job or change the list: off while a job runs.
constexpr int kJobCommands[] = {Search, Delete};

} // namespace

// The span looks straight into the static table, so it may be kept, and its order is the order of
// the rows.
std::span<const CommandInfo> Commands() { return kCommands; }

// Returns a pointer into the static table, which the caller must not free. An id without a row
// gives nullptr, and so does the separator 0, so code that walks a menu has to treat 0 before it
// uses the result.
const CommandInfo* FindCommand(int id)
{
    // A linear scan that stops at the first match: if two rows had the same id, the later one
    // could not be reached from here.
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [id](const CommandInfo& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

std::span<const MenuInfo> Menus() { return kMenus; }

std::span<const int> ToolbarButtons() { return kToolbar; }

// The three tests run from the strongest to the weakest: availability, then the running job, then
// the rule. With 12 rows and none selected, SaveAs is enabled and Open is not; with 3 selected,
// Delete is enabled too, until a job makes `busy` true.
bool IsCommandEnabled(const CommandInfo& command, int rowCount, int selectedCount, bool busy)
{
    if (!command.available)
        return false;
    // Just the ids in kJobCommands are held back by a job. The others fall through to their own
    // rule, so Copy stays enabled during a search as long as the list has rows. A new command that
    // starts a job has to be added to that array.
    if (busy && std::find(std::begin(kJobCommands), std::end(kJobCommands), command.id) != std::end(kJobCommands))
        return false;
    // There is no default case, so that a compiler that checks enum switches can point here when a
    // rule is added to EnableRule.
    switch (command.rule) {
    case EnableRule::Always:
        return true;
    case EnableRule::HasRows:
        return rowCount > 0;
    case EnableRule::HasSelection:
        return selectedCount > 0;
    }
    // Reached just when `rule` holds a value outside the enumerators; such a command stays
    // disabled.
    return false;
}

} // namespace gemmary
