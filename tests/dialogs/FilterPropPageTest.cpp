/*
 * Exercises the filter page by typing and clicking as a user would, then comparing what it shows
 * or saves. ShowData carries settings into the boxes and SaveData carries the boxes back out, so
 * many tests are round trips through both. A fixed date context keeps today's date and the date
 * format independent of the machine. The last part feeds bad input and checks that SaveData
 * refuses it, shows one message, selects the box at fault and leaves the caller's settings
 * untouched.
 */
#include "dialogs/FilterPropPage.h"

#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using A = FilterAttribute;

// 15 June 2026, English (United States) with the year in full, UTC.
DateContext FixedContext()
{
    DateContext c;
    c.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    c.picture = FullYearPicture(DefaultDatePicture(c.locale));
    c.today = QDate(2026, 6, 15);
    c.utcYear = 2026;
    c.utcOffset = 0;
    return c;
}

// Gives each test a fresh page that already shows default settings and is the active window. The
// tests on focus and mnemonics depend on that last point.
class FilterPropPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the first ShowData, because the label with today's date keeps the day it
        // showed first.
        page_.UseDateContext(FixedContext());
        page_.ShowData(settings_);
        page_.show();
        QApplication::setActiveWindow(&page_);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
    }

    // Replaces the content of a box through key events, so the page reacts as it does to a user.
    // An empty text just leaves the box cleared.
    void Type(FilterBox which, const QString& text)
    {
        QLineEdit* box = page_.box(which);
        box->clear();
        QTest::keyClicks(box, text);
    }

    // Declared before the page, so it is in place before the page is built and outlives it.
    test::ScriptedPrompts prompts_;
    SearchSettings settings_;
    CFilterPropPage page_;
};

TEST_F(FilterPropPageTest, ShowsTodayOnceAndTheBoundsOfTheSettings)
{
    EXPECT_EQ(page_.todayLabel()->text(), QStringLiteral("Modified Date (today is 6/15/2026):"));
    SearchSettings settings;
    // The entry gives day, month, year: {2, 1, 1950} is 2 January, shown below as 1/2/1950.
    settings.filter.minDateFilter = DateToFileTime(DateEntry{2, 1, 1950}, 0);
    // 3072000000 / 1024 is exactly 3000000, so the box can show the size in K without losing a
    // byte.
    settings.filter.maxSizeFilter = FileSize{3072000000LL};
    settings.filter.reverseFilters = 1;
    // The page is already shown, so a context one day later must not change the label: it still
    // says 6/15 after the next ShowData.
    page_.UseDateContext([] {
        DateContext later = FixedContext();
        later.today = QDate(2026, 6, 16);
        return later;
    }());
    page_.ShowData(settings);
    EXPECT_EQ(page_.todayLabel()->text(), QStringLiteral("Modified Date (today is 6/15/2026):"));
    EXPECT_EQ(page_.box(FilterBox::Before)->text(), QStringLiteral("1/2/1950"));
    EXPECT_EQ(page_.box(FilterBox::After)->text(), QString());
    EXPECT_EQ(page_.box(FilterBox::Greater)->text(), QStringLiteral("3000000K"));
    EXPECT_TRUE(page_.reverseBox()->isChecked());

    // Saved unchanged, the values come back as they were.
    SearchSettings out;
    ASSERT_TRUE(page_.SaveData(out));
    EXPECT_EQ(out.filter, settings.filter);
}

TEST_F(FilterPropPageTest, AttributeBoxesCycleAndMapToThePattern)
{
    // A box has three states: checked means the attribute must be set, unchecked that it must be
    // clear, partially checked that it does not matter. Clicks go from partial to unchecked to
    // checked and round again.
    AttributeBox* hidden = page_.attributeBox(A::Hidden);
    EXPECT_EQ(hidden->checkState(), Qt::PartiallyChecked); // the default ignores every attribute
    QTest::mouseClick(hidden, Qt::LeftButton);
    EXPECT_EQ(hidden->checkState(), Qt::Unchecked);
    QTest::mouseClick(hidden, Qt::LeftButton);
    EXPECT_EQ(hidden->checkState(), Qt::Checked);
    QTest::mouseClick(hidden, Qt::LeftButton);
    EXPECT_EQ(hidden->checkState(), Qt::PartiallyChecked);
    // Two more clicks take the box from partial through unchecked to checked, which is the state
    // saved below.
    QTest::mouseClick(hidden, Qt::LeftButton);
    QTest::mouseClick(hidden, Qt::LeftButton);

    SearchSettings out;
    ASSERT_TRUE(page_.SaveData(out));
    // Hidden is 0x02. Checking it puts that bit in skipFilesMask and takes it out of the ignored
    // set: 0x37 without 0x02 is 0x35.
    EXPECT_EQ(out.filter.skipFilesMask, 0x02u);
    EXPECT_EQ(out.filter.ignoreAttributes, 0x35u);

    // Into the boxes: read-only and archive must be clear, system set, the rest do not matter.
    SearchSettings in;
    // Read-only and archive are in neither mask, which is what makes their boxes unchecked rather
    // than partial.
    in.filter.skipFilesMask = Attr::System;
    in.filter.ignoreAttributes = Attr::Hidden | Attr::Directory;
    page_.ShowData(in);
    EXPECT_EQ(page_.attributeBox(A::ReadOnly)->checkState(), Qt::Unchecked);
    EXPECT_EQ(page_.attributeBox(A::Archive)->checkState(), Qt::Unchecked);
    EXPECT_EQ(page_.attributeBox(A::System)->checkState(), Qt::Checked);
    EXPECT_EQ(page_.attributeBox(A::Hidden)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(page_.attributeBox(A::Directory)->checkState(), Qt::PartiallyChecked);
}

TEST_F(FilterPropPageTest, ResetLeavesNothingOut)
{
    SearchSettings in;
    in.filter.skipFilesMask = Attr::Hidden;
    in.filter.ignoreAttributes = 0;
    in.filter.minSizeFilter = FileSize{100};
    in.filter.reverseFilters = 1;
    page_.ShowData(in);
    // Text that SaveData would refuse, so the save further down succeeds only if Reset really
    // cleared the box.
    Type(FilterBox::After, QStringLiteral("not a date"));
    QTest::mouseClick(page_.findChild<QPushButton*>(), Qt::LeftButton); // the page's only button
    for (A a : {A::ReadOnly, A::Hidden, A::System, A::Directory, A::Archive})
        EXPECT_EQ(page_.attributeBox(a)->checkState(), Qt::PartiallyChecked);
    for (FilterBox b : {FilterBox::Before, FilterBox::After, FilterBox::Less, FilterBox::Greater})
        EXPECT_TRUE(page_.box(b)->text().isEmpty());
    EXPECT_FALSE(page_.reverseBox()->isChecked());

    // Starts from the filtered settings rather than from defaults, so a field that SaveData failed
    // to write would keep its old value and show up in the comparison.
    SearchSettings out = in;
    ASSERT_TRUE(page_.SaveData(out));
    EXPECT_EQ(out.filter, FileFilter{});
    EXPECT_EQ(out.filter.ignoreAttributes, 0x37u);
}

TEST_F(FilterPropPageTest, TodayIsStoredAsTheDayItStoodFor)
{
    SearchSettings out;
    // 15 June less 7 days is 8 June. Saving works out the day, so showing the saved settings gives
    // a plain date and not the expression.
    Type(FilterBox::Before, QStringLiteral("%%today-7"));
    ASSERT_TRUE(page_.SaveData(out));
    page_.ShowData(out);
    EXPECT_EQ(page_.box(FilterBox::Before)->text(), QStringLiteral("6/8/2026"));
}

TEST_F(FilterPropPageTest, TabOrderAndMnemonics)
{
    // Walks the focus chain from the first box and notes each stop: buttons by their text, the
    // four edit boxes by a short name, anything else by its class.
    QStringList chain;
    QWidget* w = page_.box(FilterBox::Before);
    // Eleven stops run from the Before box to the Reset button. The cache box is not among them.
    for (int i = 0; i < 11; ++i) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            chain.append(b->text());
        else
            chain.append(w == page_.box(FilterBox::Before)    ? QStringLiteral("before")
                         : w == page_.box(FilterBox::After)   ? QStringLiteral("after")
                         : w == page_.box(FilterBox::Less)    ? QStringLiteral("less")
                         : w == page_.box(FilterBox::Greater) ? QStringLiteral("greater")
                                                              : QString::fromUtf8(w->metaObject()->className()));
        // Moves on at least once, then past widgets that the Tab key does not stop at, such as
        // labels. The chain is a ring, so the search ends at the latest back at the starting box.
        do {
            w = w->nextInFocusChain();
        } while (!(w->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(chain, (QStringList{"before", "after", "less", "greater", "&Read Only", "&Archive", "&Hidden",
                                  "&System", "&Directory", "Re&verse Filters", "Rese&t"}));

    // Mnemonics are handled for the active window only, so a failure here explains the ones that
    // would follow.
    ASSERT_TRUE(page_.isActiveWindow());
    const std::pair<Qt::Key, QWidget*> mnemonics[] = {{Qt::Key_B, page_.box(FilterBox::Before)},
                                                      {Qt::Key_F, page_.box(FilterBox::After)},
                                                      {Qt::Key_L, page_.box(FilterBox::Less)},
                                                      {Qt::Key_G, page_.box(FilterBox::Greater)}};
    for (const auto& [key, box] : mnemonics) {
        QTest::keyClick(&page_, key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), box) << key;
    }
}

TEST_F(FilterPropPageTest, CacheBoxShowsAndStoresTheSettingAndResetLeavesIt)
{
    // The fixture showed default settings, so this also pins the default as on.
    EXPECT_TRUE(page_.cacheBox()->isChecked());
    SearchSettings off;
    off.checksumCache = false;
    page_.ShowData(off);
    EXPECT_FALSE(page_.cacheBox()->isChecked());

    page_.cacheBox()->setFocus();
    // Space turns the box on again. Reset then has to leave it on, although it clears the filter
    // boxes.
    QTest::keyClick(page_.cacheBox(), Qt::Key_Space);
    page_.Reset();
    SearchSettings out;
    // Set to the opposite of the expected value, so the check proves that SaveData wrote it.
    out.checksumCache = false;
    ASSERT_TRUE(page_.SaveData(out));
    EXPECT_TRUE(out.checksumCache);

    QTest::keyClick(&page_, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), page_.cacheBox());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page_.cacheBox()->isChecked(); })); // a mnemonic clicks later
    ASSERT_TRUE(page_.SaveData(out));
    EXPECT_FALSE(out.checksumCache) << "Alt+K toggles the box";
}

// One row of bad input: the text for each of the four boxes, the box that must be selected, and
// the message expected. The name labels the case in test output.
struct FailureCase {
    const char* name;
    const char* before;
    const char* after;
    const char* less;
    const char* greater;
    FilterBox box;       // where the focus goes
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Reuses the page fixture, so SetUp builds and shows a new page for every case.
class FilterPropPageFailure : public FilterPropPageTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FilterPropPageFailure, ShowsTheMessageAndSelectsTheBox)
{
    const FailureCase& c = GetParam();
    // Kept to compare with the boxes at the end, after the refused save.
    const FilterTexts typed{QString::fromUtf8(c.before), QString::fromUtf8(c.after), QString::fromUtf8(c.less),
                            QString::fromUtf8(c.greater)};
    Type(FilterBox::Before, typed.before);
    Type(FilterBox::After, typed.after);
    Type(FilterBox::Less, typed.less);
    Type(FilterBox::Greater, typed.greater);
    // Focus starts in the first box. In the cases that blame another box, the focus check below
    // thus proves that SaveData moved it.
    page_.box(FilterBox::Before)->setFocus();

    SearchSettings out;
    // A value that differs from the default, so that overwriting the settings with fresh ones
    // would be noticed as well as changing the filter.
    out.fileMask = QStringLiteral("kept");
    const SearchSettings before = out;
    EXPECT_FALSE(page_.SaveData(out));
    // Asserted, not just expected, because the next lines index the first question.
    ASSERT_EQ(prompts_.questions.size(), 1u);
    EXPECT_EQ(prompts_.questions[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(prompts_.questions[0].title, QStringLiteral("Gemmary"));
    EXPECT_EQ(prompts_.questions[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts_.questions[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(out, before);

    QLineEdit* wrong = page_.box(c.box);
    // Selected text equal to the whole text means everything is selected. The next check rules out
    // two empty strings being equal.
    EXPECT_EQ(wrong->selectedText(), wrong->text());
    EXPECT_FALSE(wrong->text().isEmpty());
    EXPECT_TRUE(wrong->hasFocus());
    // Nothing typed is lost or changed.
    EXPECT_EQ((FilterTexts{page_.box(FilterBox::Before)->text(), page_.box(FilterBox::After)->text(),
                           page_.box(FilterBox::Less)->text(), page_.box(FilterBox::Greater)->text()}),
              typed);
}

// Where two boxes are filled, the first is valid, so the check has to get past it: 1/2/2003 is
// fine, but 2003 is no leap year and 2/29 fails. The large size has 23 digits, more than 64 bits
// can hold. In the last case both sizes are readable, yet 500 in Less with 100 in Greater is
// refused as a pair, and the focus goes to Greater.
INSTANTIATE_TEST_SUITE_P(Inputs, FilterPropPageFailure, ::testing::Values(
    FailureCase{"NotADate", "1/2", "", "", "", FilterBox::Before, "Invalid date"},
    FailureCase{"OtherPicture", "", "02.01.2003", "", "", FilterBox::After, "Invalid date"},
    FailureCase{"Month", "13/1/2003", "", "", "", FilterBox::Before, "Invalid month"},
    FailureCase{"Day", "1/2/2003", "2/29/2003", "", "", FilterBox::After, "Invalid day"},
    FailureCase{"Year", "1/2/1600", "", "", "", FilterBox::Before, "Invalid year"},
    FailureCase{"SizeSuffix", "", "", "10 KB", "", FilterBox::Less, "Invalid file size!"},
    FailureCase{"SuffixAlone", "", "", "", "K", FilterBox::Greater, "Invalid file size!"},
    FailureCase{"Negative", "", "", "-5", "", FilterBox::Less, "Invalid file size!"},
    FailureCase{"TooLarge", "", "", "", "99999999999999999999999", FilterBox::Greater, "Invalid file size!"},
    FailureCase{"LessAboveGreater", "", "", "500", "100", FilterBox::Greater, "Invalid file size!"}));

} // namespace
} // namespace gemmary
