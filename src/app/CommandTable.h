#pragma once
// Every command of the main window in one table: id, menu text, keys, status prompt, toolbar icon
// and enable rule. Menus, toolbar, keys and the enable states are all built from it.

#include <QtGlobal>

#include <span>

namespace gemmary {

namespace CommandId {
inline constexpr int Properties = 32772;
inline constexpr int Explore = 32773;
inline constexpr int Search = 32780;
inline constexpr int Delete = 32781;
inline constexpr int CompareBeforeDelete = 32791;
inline constexpr int SelectDuplicates = 32782;
inline constexpr int SelectAll = 32786;
inline constexpr int Copy = 32787;
inline constexpr int HelpSearch = 40013;
inline constexpr int Open = 57601;
inline constexpr int SaveAs = 57604;
inline constexpr int PrintSetup = 57606;
inline constexpr int Print = 57607;
inline constexpr int Find = 57636;
inline constexpr int FindNext = 57640;
inline constexpr int About = 57664;
inline constexpr int Exit = 57665;
inline constexpr int HelpContents = 57670;
inline constexpr int ViewToolbar = 59392;
inline constexpr int ViewStatusBar = 59393;
} // namespace CommandId

enum class EnableRule : quint8 {
    Always,
    HasRows,      // the list has at least one row
    HasSelection, // at least one row is selected
};

// The texts a user reads (menu texts, prompts, menu titles) are English sources for the
// translation context kCommandsContext; the actions translate them when they are made.
inline constexpr char kCommandsContext[] = "Commands";

struct CommandInfo {
    int id;
    const char* name;      // the action's object name without "action": the CommandId name
    const char* text;      // menu text, "&" before the mnemonic
    const char* keys;      // key sequences, "; " between them (the first is shown in the menu)
    const char* prompt;    // "status prompt\ntooltip", or nullptr for none
    const char* themeIcon; // freedesktop icon name when the command has a toolbar button
    const char* ownIcon;   // our own icon for a desktop without that theme icon
    EnableRule rule;
    bool available;        // false while the command's feature is still to come: shown, greyed
    bool listKeys;         // the list handles these keys itself; the menu only shows them
    bool checkable;        // a toggle, checked to begin with
};

// The commands in menu order.
std::span<const CommandInfo> Commands();
const CommandInfo* FindCommand(int id);

// The menus: a title and its items, 0 standing for a separator.
struct MenuInfo {
    const char* title;
    std::span<const int> items;
};
std::span<const MenuInfo> Menus();

// The toolbar buttons left to right, 0 standing for a separator.
std::span<const int> ToolbarButtons();

// Whether a command may run with this list: a disabled command does nothing. While a job runs
// (`busy`), the commands that would start another job or change the list wait for it.
bool IsCommandEnabled(const CommandInfo& command, int rowCount, int selectedCount, bool busy = false);

} // namespace gemmary
