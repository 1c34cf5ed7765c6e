/*
 * Plays scripts of user steps on a mask row editor without its dialog, then compares rows,
 * selection, fields, buttons and mask text with a table. RunSteps serves both the row tests and
 * the path tests, which ask which row decides a path while edits are still unstored. Step order
 * matters, because typed text stays in the fields until a later step stores, copies or drops it. A
 * separate table checks how one entry is taken apart into fields, with no editor involved.
 */
#include "forms/MaskRowEditor.h"

#include <gtest/gtest.h>

using namespace gemmary;

namespace {

// Drives the editor the way the dialog does. Steps, separated by "|":
//   sel N      the user picks row N (-1: none)
//   file T     types T into "&Files Matching:"      folder T   types T into "Ma&tching:"
//   all        picks "A&ll"                         exclude / include   picks the type
//   any, subs  ticks "A&ny # of levels under" / "Al&so process its"
//   clear      empties both boxes
//   add, insert, delete, up, down, apply           the buttons
void RunSteps(MaskRowEditor& editor, const QString& script)
{
    for (const QString& step : script.split(u'|', Qt::SkipEmptyParts)) {
        const QString word = step.section(u' ', 0, 0);
        // Takes everything after the first space, so typed text may itself hold spaces. A bare
        // "file" gives an empty string and so empties the file box, as FolderOnly needs.
        const QString arg = step.section(u' ', 1);
        // Read anew at each step, so an edit changes one field of what is shown now and keeps the
        // others.
        MaskFields fields = editor.fields();
        if (word == u"sel")
            editor.Select(arg.toInt());
        else if (word == u"file")
            fields.fileMatch = arg;
        else if (word == u"folder")
            SetFolderMatch(fields, arg);
        else if (word == u"all")
            fields.folderMode = FolderMode::All;
        else if (word == u"exclude")
            fields.type = MaskType::Exclude;
        else if (word == u"include")
            fields.type = MaskType::Include;
        else if (word == u"any")
            fields.anyLevels = true;
        else if (word == u"subs")
            fields.subfolders = true;
        else if (word == u"clear") {
            fields.fileMatch.clear();
            SetFolderMatch(fields, QString());
        } else if (word == u"add")
            editor.Add();
        else if (word == u"insert")
            editor.Insert();
        else if (word == u"delete")
            editor.Delete();
        else if (word == u"up")
            editor.Up();
        else if (word == u"down")
            editor.Down();
        else if (word == u"apply")
            editor.Apply();
        else
            ADD_FAILURE() << "unknown step " << step.toStdString();
        // Only steps that edit a field write the copy back. After "sel 1" the copy still holds the
        // row shown before, and setting it would put that text over the fields of row 1. A new
        // field step must be added here, or its edit is silently lost.
        if (word == u"file" || word == u"folder" || word == u"all" || word == u"exclude" || word == u"include"
            || word == u"any" || word == u"subs" || word == u"clear")
            editor.SetFields(fields);
    }
}

QString Buttons(const MaskRowButtons& b)
{
    QString text;
    text += b.remove ? u'D' : u'-';
    text += b.up ? u'U' : u'-';
    text += b.down ? u'W' : u'-';
    text += b.apply ? u'Y' : u'-';
    return text;
}

struct RowCase {
    const char* name;
    const char* start;
    const char* steps;
    const char* rows;     // the rows afterwards, joined with "|"
    int selected;         // also the current row
    const char* shown;    // the entry the fields compose to
    const char* buttons;  // "DUWY": Delete, Up, Down, Apply enabled; "-" disabled
    const char* accepted; // the mask text OK gives afterwards
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class MaskRowEditorTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(MaskRowEditorTest, RowsSelectionFieldsAndButtons)
{
    const RowCase& c = GetParam();
    MaskRowEditor editor(QString::fromUtf8(c.start));
    RunSteps(editor, QString::fromUtf8(c.steps));
    // The stored rows need not match the fields: after a lone "clear" on "a" the row is still "a"
    // while the shown entry is empty.
    EXPECT_EQ(editor.rows().join(u'|'), QString::fromUtf8(c.rows));
    EXPECT_EQ(editor.selected(), c.selected);
    EXPECT_EQ(editor.current(), c.selected);
    EXPECT_EQ(ComposeFields(editor.fields()), QString::fromUtf8(c.shown));
    EXPECT_EQ(Buttons(editor.buttons()), QString::fromUtf8(c.buttons));
    // Checked before Accept, so the preview has to include edits that are still unstored. Accept
    // comes last so that nothing it may store can reach the checks above.
    EXPECT_EQ(editor.PreviewText(), QString::fromUtf8(c.accepted));
    EXPECT_EQ(editor.Accept(), QString::fromUtf8(c.accepted));
}

// Opening selects the first row, so Up is off and Down needs a second row. A final separator makes
// no row, but an empty middle piece does. In AddThenDelete, Add appends c as row 2 and leaves b
// alone; Delete then removes c and selects the new last row, 1.
INSTANTIATE_TEST_SUITE_P(Open, MaskRowEditorTest, ::testing::Values(
    RowCase{"TwoEntries", "*.txt;~*.bak", "", "*.txt|~*.bak", 0, "*.txt", "D-WY", "*.txt;~*.bak"},
    RowCase{"EmptyMiddleRow", "a;;b", "", "a||b", 0, "a", "D-WY", "a;;b"},
    RowCase{"FinalSeparator", "a;", "", "a", 0, "a", "D--Y", "a"},
    // Nothing to act on: the row buttons are off until there is a row.
    RowCase{"EmptyText", "", "", "", -1, "", "----", ""},
    RowCase{"StoredInComposedForm", "x/y.txt", "", "x/y.txt", 0, "/x/y.txt", "D--Y", "/x/y.txt"},
    RowCase{"AddThenDelete", "a;b", "sel 1|file c|add|delete", "a|b", 1, "b", "DU-Y", "a;b"}));

// Select stores the fields in the old row before it shows the new one. An emptied row is removed,
// which can shift the pick: in ClearedRowAbove row 1 goes, so picked row 3 ends as 2. Selecting -1
// still stores z, then leaves the fields empty and the buttons off.
INSTANTIATE_TEST_SUITE_P(Select, MaskRowEditorTest, ::testing::Values(
    RowCase{"StoresTheCurrentRow", "a;b;c", "file z|sel 2", "z|b|c", 2, "c", "DU-Y", "z;b;c"},
    RowCase{"MiddleRowEnablesBoth", "a;b;c", "sel 1", "a|b|c", 1, "b", "DUWY", "a;b;c"},
    // The cleared current row goes; the row the user picked keeps being the one shown.
    RowCase{"ClearedRowAbove", "r0;r1;r2;r3", "sel 1|clear|sel 3", "r0|r2|r3", 2, "r3", "DU-Y", "r0;r2;r3"},
    RowCase{"ClearedRowBelow", "r0;r1;r2;r3", "sel 2|clear|sel 0", "r0|r1|r3", 0, "r0", "D-WY", "r0;r1;r3"},
    RowCase{"ClearedLastRowPicked", "r0;r1", "sel 1|clear|sel 1", "r0", 0, "r0", "D--Y", "r0"},
    RowCase{"EmptyRowGoesWhenLeft", "a;;b", "sel 1|sel 2", "a|b", 1, "b", "DU-Y", "a;b"},
    RowCase{"NoneSelected", "a;b", "file z|sel -1", "z|b", -1, "", "----", "z;b"}));

INSTANTIATE_TEST_SUITE_P(Compose, MaskRowEditorTest, ::testing::Values(
    RowCase{"BothOptions", "~/*/temp/*/*.tmp", "apply", "~/*/temp/*/*.tmp", 0, "~/*/temp/*/*.tmp", "D--Y",
            "~/*/temp/*/*.tmp"},
    RowCase{"FolderNamedStar", "/*/*.txt", "apply", "/*/*.txt", 0, "/*/*.txt", "D--Y", "/*/*.txt"},
    RowCase{"RootDropsOptions", "a", "folder /|any|subs|file *.txt|apply", "/*.txt", 0, "/*.txt", "D--Y", "/*.txt"},
    RowCase{"SeparatorsAdded", "a", "exclude|folder temp|any|subs|file *.tmp|apply", "~/*/temp/*/*.tmp", 0,
            "~/*/temp/*/*.tmp", "D--Y", "~/*/temp/*/*.tmp"},
    RowCase{"FolderOnly", "a", "folder /src/|file|apply", "/src/", 0, "/src/", "D--Y", "/src/"},
    RowCase{"AllIgnoresTheFolder", "a", "folder /src/|all|file *.bak|apply", "*.bak", 0, "*.bak", "D--Y", "*.bak"},
    RowCase{"ClearedRowGoesOnApply", "a;b;c", "clear|apply", "b|c", 0, "b", "D-WY", "b;c"},
    RowCase{"ClearedLastRowOnApply", "a;b;c", "sel 2|clear|apply", "a|b", 1, "b", "DU-Y", "a;b"},
    RowCase{"ClearedOnlyRowOnOk", "a", "clear", "a", 0, "", "D--Y", ""}));

// With nothing to add, Add drops the cleared fields, so row a survives and the last row is shown.
// Insert puts c at the selected index 1 and pushes b to 2. Delete keeps the index, which then
// names the next row; after deleting the last of three, row 1 is selected.
INSTANTIATE_TEST_SUITE_P(AddInsertDelete, MaskRowEditorTest, ::testing::Values(
    RowCase{"AddToEmptyList", "", "file *.log|add", "*.log", 0, "*.log", "D--Y", "*.log"},
    // Add copies what the controls show into a new last row; the shown row keeps its text.
    RowCase{"AddCopiesTheShownRow", "a;b", "sel 0|add", "a|b|a", 2, "a", "DU-Y", "a;b;a"},
    RowCase{"AddTakesTheEdits", "a;b", "file c|add", "a|b|c", 2, "c", "DU-Y", "a;b;c"},
    RowCase{"AddNothingSelectsLast", "a;b;c", "clear|add", "a|b|c", 2, "c", "DU-Y", "a;b;c"},
    RowCase{"InsertAtSelected", "a;b", "sel 1|file c|insert", "a|c|b", 1, "c", "DUWY", "a;c;b"},
    RowCase{"InsertIntoEmptyList", "", "file c|insert", "c", 0, "c", "D--Y", "c"},
    RowCase{"InsertNothing", "a;b", "sel 1|clear|insert", "a|b", 1, "b", "DU-Y", "a;b"},
    RowCase{"DeleteMiddle", "a;b;c", "sel 1|delete", "a|c", 1, "c", "DU-Y", "a;c"},
    RowCase{"DeleteLast", "a;b;c", "sel 2|delete", "a|b", 1, "b", "DU-Y", "a;b"},
    RowCase{"DeleteOnly", "a", "delete", "", -1, "", "----", ""},
    RowCase{"DeleteNothingSelected", "a;b", "sel -1|delete", "a|b", -1, "", "----", "a;b"}));

// Both moves store the fields before swapping: in UpStoresFirst the rows become a, b, z and then
// a, z, b, and the selection follows z to 1. At either end only the store happens. If storing
// removes the only row, the selection becomes -1.
INSTANTIATE_TEST_SUITE_P(UpDown, MaskRowEditorTest, ::testing::Values(
    RowCase{"Up", "a;b;c", "sel 2|up", "a|c|b", 1, "c", "DUWY", "a;c;b"},
    RowCase{"UpStoresFirst", "a;b;c", "sel 2|file z|up", "a|z|b", 1, "z", "DUWY", "a;z;b"},
    RowCase{"UpOnFirstStoresOnly", "a;b", "file z|up", "z|b", 0, "z", "D-WY", "z;b"},
    RowCase{"Down", "a;b;c", "down", "b|a|c", 1, "a", "DUWY", "b;a;c"},
    RowCase{"DownOnLastStoresOnly", "a;b", "sel 1|file z|down", "a|z", 1, "z", "DU-Y", "a;z"},
    // A row that went when its fields were stored is not moved, and no other row is.
    RowCase{"UpOfClearedRow", "a;b;c", "sel 1|clear|up", "a|c", 1, "c", "DU-Y", "a;c"},
    RowCase{"DownOfClearedRow", "a;b;c", "sel 1|clear|down", "a|c", 1, "c", "DU-Y", "a;c"},
    RowCase{"DownOfClearedLastRow", "a;b;c", "sel 2|clear|down", "a|b", 1, "b", "DU-Y", "a;b"},
    RowCase{"UpOfClearedOnlyRow", "a", "clear|up", "", -1, "", "----", ""},
    RowCase{"UpDownNothingSelected", "a;b", "sel -1|up|down", "a|b", -1, "", "----", "a;b"}));

struct FieldsCase {
    const char* entry;
    MaskFields fields;
};

void PrintTo(const FieldsCase& c, std::ostream* os) { *os << '"' << c.entry << '"'; }

class MaskFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(MaskFieldsTest, ShowsTheEntryAndComposesItAgain)
{
    const FieldsCase& c = GetParam();
    const MaskFields fields = FieldsOfEntry(QString::fromUtf8(c.entry));
    EXPECT_EQ(fields.type, c.fields.type);
    EXPECT_EQ(fields.fileMatch, c.fields.fileMatch);
    EXPECT_EQ(fields.folderMatch, c.fields.folderMatch);
    EXPECT_EQ(fields.folderMode, c.fields.folderMode);
    EXPECT_EQ(fields.anyLevels, c.fields.anyLevels);
    EXPECT_EQ(fields.subfolders, c.fields.subfolders);
}

// The values follow the member order of MaskFields, with the file before the folder although an
// entry has them the other way round. Swapping the two bools would compile unnoticed.
MaskFields Fields(MaskType type, const char* file, const char* folder, FolderMode mode, bool any, bool subs)
{
    return {type, QString::fromUtf8(file), QString::fromUtf8(folder), mode, any, subs};
}

// From the left, "~" gives Exclude, the first "\*" any levels, "\temp\" the folder, the next "*\"
// subfolders, and the rest is the file. The folder keeps the separators it was written with;
// without one the mode is All.
INSTANTIATE_TEST_SUITE_P(Entries, MaskFieldsTest, ::testing::Values(
    FieldsCase{"", Fields(MaskType::Include, "", "", FolderMode::All, false, false)},
    FieldsCase{"*.txt", Fields(MaskType::Include, "*.txt", "", FolderMode::All, false, false)},
    FieldsCase{"~*.bak", Fields(MaskType::Exclude, "*.bak", "", FolderMode::All, false, false)},
    FieldsCase{"~\\*\\temp\\*\\*.tmp", Fields(MaskType::Exclude, "*.tmp", "\\temp\\", FolderMode::UseMatch, true, true)},
    FieldsCase{"\\*\\*.txt", Fields(MaskType::Include, "*.txt", "\\*\\", FolderMode::UseMatch, false, false)},
    FieldsCase{"/src/", Fields(MaskType::Include, "", "/src/", FolderMode::UseMatch, false, false)}));

TEST(MaskFields, FolderBoxPicksTheRadio)
{
    MaskFields fields;
    SetFolderMatch(fields, QStringLiteral("t"));
    EXPECT_EQ(fields.folderMode, FolderMode::UseMatch);
    SetFolderMatch(fields, QString());
    EXPECT_EQ(fields.folderMode, FolderMode::All);
}

struct TestCase {
    const char* start;
    const char* steps;
    const char* path;
    MaskRowTest result;
};

void PrintTo(const TestCase& c, std::ostream* os) { *os << '"' << c.start << "\" " << c.steps << ": " << c.path; }

class MaskRowTestTest : public ::testing::TestWithParam<TestCase> {};

// The rows as they would be stored now decide, before OK.
TEST_P(MaskRowTestTest, NamesTheRowThatDecided)
{
    const TestCase& c = GetParam();
    MaskRowEditor editor(QString::fromUtf8(c.start));
    RunSteps(editor, QString::fromUtf8(c.steps));
    // Taken between the steps and Test to prove that testing stores nothing: after "file b*" Test
    // answers for "~b*", yet row 1 must remain "~a*".
    const QStringList rowsBefore = editor.rows();
    EXPECT_EQ(editor.Test(QStringLiteral("/data"), QString::fromUtf8(c.path)), c.result);
    EXPECT_EQ(editor.rows(), rowsBefore);
}

// The last matching row wins: a.txt matches "*.txt" and "~a*", so row 1 rejects it; -1 means no
// row matched. Numbers count rows, not entries: with the typed ";" both rows hold "*.txt;~x*", and
// the deciding exclude is the fourth entry but lies in row 1.
INSTANTIATE_TEST_SUITE_P(Paths, MaskRowTestTest, ::testing::Values(
    TestCase{"*.txt;~a*", "", "/data/b.txt", {true, 0}},
    TestCase{"*.txt;~a*", "", "/data/a.txt", {false, 1}},
    TestCase{"*.txt;~a*", "", "/data/b.doc", {false, -1}},
    TestCase{"*.txt;~a*", "", "a.txt", {false, 1}}, // below the root
    TestCase{"*.txt;~a*", "", "sub/b.txt", {true, 0}},
    // The fields shown count before they are stored.
    TestCase{"*.txt;~a*", "sel 1|file b*", "/data/b.txt", {false, 1}},
    TestCase{"*.txt;~a*", "sel 1|include", "/data/a.txt", {true, 1}},
    // A row that would go counts for nothing, and the rows below keep their numbers.
    TestCase{"~b*;*.txt;~a*", "clear", "/data/b.txt", {true, 1}},
    TestCase{"a;;*.txt", "", "/data/x.txt", {true, 2}},
    // A ";" typed into a field makes two entries of one row.
    TestCase{"*.doc", "file *.txt;~x*|apply|add", "/data/x.txt", {false, 1}},
    TestCase{"sub/*.txt", "", "/data/sub/x.txt", {true, 0}},
    TestCase{"sub/*.txt", "", "/data/x/sub/x.txt", {false, -1}}));

} // namespace
