// The whole road of a search from the main window: File > Search, the sheet, the search on its
// thread, the rows; and closing the window while a search runs.

#include "app/CGemmaryDoc.h"
#include "app/CGemmaryView.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/SearchCommand.h"
#include "app/SearchJob.h"
#include "dialogs/FilterPropPage.h"
#include "dialogs/IncludeExcludeDialog.h"
#include "dialogs/PathsPage.h"
#include "dialogs/SearchSheet.h"
#include "results/ResultsModel.h"
#include "support/ScriptedPrompts.h"
#include "support/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <atomic>
#include <semaphore>

namespace gemmary {
namespace {

using test::ScriptedPrompts;
using test::TempTree;

QString Text(const QByteArray& bytes) { return QFile::decodeName(bytes); }

// The user's profile in a temporary home.
class SearchFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral(".config"))));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.filePath(QStringLiteral(".config")));
    }

    SearchSettings Profile() const { return LoadUserSearchSettings(); }

    // The files of the list, relative to the tree, and their roles.
    static std::vector<std::pair<QString, int>> ListRows(CMainFrame& frame, const TempTree& tree)
    {
        std::vector<std::pair<QString, int>> rows;
        ResultsModel& model = frame.doc().results();
        for (int r = 0; r < model.rowCount(); ++r)
            rows.emplace_back(model.CellText(r, Column::FileName).mid(Text(tree.root()).size()),
                              model.index(r, 0).data(RoleNumber(ResultsRole::Group)).toInt());
        return rows;
    }

    QTemporaryDir home_;
};

// Answers the sheet the way a user would, once it is up.
void AnswerSheet(QObject* context, std::function<void(SearchSheet&)> answer)
{
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, answer = std::move(answer)] {
        auto* sheet = qobject_cast<SearchSheet*>(QApplication::activeModalWidget());
        if (sheet == nullptr || !sheet->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(*sheet);
    });
    timer->start(5);
}

TEST_F(SearchFlowTest, FileSearchFillsTheListFromARealTree)
{
    TempTree tree;
    const QByteArray k2(2000, 'k'), k9(9000, 'n');
    tree.file("one/a.bin", k2);
    tree.file("one/b.bin", k2);
    tree.file("one/note.txt", k2);
    tree.file("two/c.bin", k2);
    tree.file("two/big.bin", k9);
    tree.file("one/deep/big.bin", k9);
    tree.file("two/lone.bin", "lone");
    SearchSettings saved;
    saved.drives = Text(tree.path("one/"));
    ASSERT_TRUE(SaveUserSearchSettings(saved));

    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ScriptedPrompts prompts;
    prompts.folders = {Text(tree.path("two"))};
    AnswerSheet(&frame, [&](SearchSheet& sheet) {
        EXPECT_EQ(sheet.pathsPage()->rows(), QStringList{saved.drives});
        sheet.findChild<QPushButton*>(QStringLiteral("add"))->click();
        sheet.findChild<QLineEdit*>(QStringLiteral("fileMask"))->setText(QStringLiteral("*.bin"));
        sheet.buttons()->button(QDialogButtonBox::Ok)->click();
    });
    frame.action(CommandId::Search)->trigger(); // returns when the search is over

    using Rows = std::vector<std::pair<QString, int>>;
    EXPECT_EQ(ListRows(frame, tree), (Rows{{"one/deep/big.bin", 0},
                                       {"two/big.bin", 2},
                                       {"one/a.bin", 0},
                                       {"one/b.bin", 1},
                                       {"two/c.bin", 2}}));
    EXPECT_EQ(frame.MessageText(), QStringLiteral("3 duplicate file(s) found  (13 KB)"));
    EXPECT_FALSE(frame.search().isSearching());
    // What the user confirmed is what the next start shows.
    EXPECT_EQ(Profile().drives, saved.drives + u';' + Text(tree.path("two/")));
    EXPECT_EQ(Profile().fileMask, QStringLiteral("*.bin"));
}

// --search: a relative path is searched where it was meant when the program started; a folder
// the path list cannot hold is refused with a message, and nothing else is searched in its place.
// Either way it is a one-off: the saved path list stays as it was.
TEST_F(SearchFlowTest, SearchAtStartTakesRelativePathsFromTheWorkingFolderAndRefusesSemicolons)
{
    TempTree tree;
    tree.file("start/photos/a.jpg", "same");
    tree.file("start/photos/b.jpg", "same");
    tree.folder("start/photos;..");
    tree.file("outside/c.bin", "other");
    tree.file("outside/d.bin", "other");
    const QString working = Text(tree.path("start"));

    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QString saved = frame.doc().settings().drives;
    ScriptedPrompts prompts;
    frame.search().SearchAtStart(QStringLiteral("photos"), working);
    EXPECT_EQ(frame.doc().settings().drives, saved);
    EXPECT_EQ(frame.doc().results().CellText(0, Column::FileName), working + QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(frame.doc().results().rowCount(), 2);
    EXPECT_TRUE(prompts.questions.empty());

    // ".." beside "photos" would take in the whole tree, "outside/" with it.
    frame.search().SearchAtStart(QStringLiteral("photos;.."), working);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(prompts.questions[0].text.contains(u'"' + working + QStringLiteral("/photos;..\"")))
        << prompts.questions[0].text.toStdString();
    EXPECT_EQ(frame.doc().settings().drives, saved);
    ASSERT_TRUE(frame.doc().SaveSettings());
    EXPECT_EQ(Profile().drives, saved);
    for (int r = 0; r < frame.doc().results().rowCount(); ++r)
        EXPECT_FALSE(frame.doc().results().CellText(r, Column::FileName).contains(QStringLiteral("outside")));
}

// A relative entry saved in the profile (by hand, or by an older --search) is not searched
// wherever the program happens to run: the search says why and does not start.
TEST_F(SearchFlowTest, ARelativeEntryOfTheSavedListIsNotSearched)
{
    TempTree tree;
    tree.file("a.txt", "same");
    tree.file("b.txt", "same");
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ScriptedPrompts prompts;
    SearchSettings settings = frame.doc().settings();
    settings.drives = Text(tree.root()) + QStringLiteral(";.");
    frame.doc().SetSettings(settings);
    QSignalSpy started(&frame.search(), &SearchCommand::searchStarted);
    frame.search().RunSearch();
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(frame.doc().results().rowCount(), 0);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.questions[0].text.startsWith(QStringLiteral("\".\" is not a full path")));
}

// Holds a real SearchJob at its first message so that the test can close the window then.
class HeldRunner final : public SearchRunner {
public:
    explicit HeldRunner(QWidget* window) : job_(window)
    {
        job_.SetMessageTap([this](const QString&) {
            if (held_.exchange(true))
                return;
            release_.acquire();
        });
    }
    SearchRun Run(const SearchSettings& settings) override { return job_.Run(settings); }
    bool isRunning() const override { return job_.isRunning(); }
    void Cancel() override { job_.Cancel(); }

    bool held() const { return held_; }
    void Release() { release_.release(); }

private:
    SearchJob job_;
    std::atomic<bool> held_{false};
    std::binary_semaphore release_{0};
};

TEST_F(SearchFlowTest, ClosingTheWindowDuringASearchCancelsItWaitsAndSavesTheSettings)
{
    TempTree tree;
    tree.file("a", "same");
    tree.file("b", "same");
    auto frame = std::make_unique<CMainFrame>();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    SearchSettings settings = frame->doc().settings();
    settings.drives = Text(tree.root());
    frame->doc().SetSettings(settings);
    auto owned = std::make_unique<HeldRunner>(frame.get());
    HeldRunner* runner = owned.get();
    frame->search().SetSearchRunner(std::move(owned));
    QSignalSpy closed(frame.get(), &CMainFrame::closed);

    bool closedAtOnce = true;
    auto* timer = new QTimer(frame.get());
    QObject::connect(timer, &QTimer::timeout, frame.get(), [&, timer] {
        if (!runner->held())
            return;
        timer->stop();
        // The search is running: the window cannot go yet.
        closedAtOnce = frame->close();
        runner->Release();
    });
    timer->start(5);
    frame->search().RunSearch(); // returns when the search has stopped

    EXPECT_FALSE(closedAtOnce);
    EXPECT_FALSE(runner->isRunning());
    EXPECT_TRUE(closed.count() == 1 || closed.wait(5000));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->doc().results().rowCount(), 0);
    EXPECT_EQ(Profile().drives, settings.drives);
    frame.reset();
}

// A checksum cache that cannot be used leaves the search as it is and says why in the status bar,
// until a search that could use its cache.
TEST_F(SearchFlowTest, ACacheThatCannotBeMadeIsNamedBesideTheSummary)
{
    TempTree tree;
    tree.file("a", "same");
    tree.file("b", "same");
    // The cache folder would be made inside a plain file: no one can, not even root.
    QFile blocker(home_.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray usableCacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/cache")));
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", usableCacheHome); });

    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto* note = frame.findChild<QLabel*>(QStringLiteral("cacheNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    SearchSettings settings = frame.doc().settings();
    settings.drives = Text(tree.root());
    settings.checksumCache = true;
    frame.doc().SetSettings(settings);
    frame.search().RunSearch(); // the window's own search, on its thread

    EXPECT_EQ(frame.doc().results().rowCount(), 2);
    EXPECT_EQ(frame.MessageText(), QStringLiteral("1 duplicate file(s) found  (4 bytes)"));
    EXPECT_TRUE(note->isVisible());
    const QString cacheFile = blocker.fileName() + QStringLiteral("/cache/gemmary/checksums.sqlite");
    EXPECT_TRUE(note->toolTip().startsWith(QStringLiteral("The checksum cache %1 is not used: ").arg(cacheFile)))
        << note->toolTip().toStdString();
    EXPECT_EQ(frame.doc().cacheNote(), note->toolTip().replace(0, 1, u't'));
    EXPECT_FALSE(note->text().isEmpty());

    qputenv("XDG_CACHE_HOME", usableCacheHome);
    frame.search().RunSearch();
    EXPECT_EQ(frame.doc().results().rowCount(), 2);
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(frame.doc().cacheNote().isEmpty());
}

// Masks, dates, sizes and attributes, all set in the window, narrow a real search.
TEST_F(SearchFlowTest, MasksAndFiltersSetInTheWindowNarrowTheSearch)
{
    TempTree tree;
    const QByteArray kept(2000, 'k');
    tree.file("a.bin", kept);
    tree.file("b.bin", kept);
    tree.file(".h1.bin", QByteArray(2000, 'h')); // hidden
    tree.file(".h2.bin", QByteArray(2000, 'h'));
    tree.file("s1.bin", QByteArray(100, 's'));   // small
    tree.file("s2.bin", QByteArray(100, 's'));
    tree.file("x/skip/y/x1.bin", QByteArray(2000, 'x')); // below a "skip" folder
    tree.file("skip/x2.bin", QByteArray(2000, 'x'));
    for (const char* old : {"o1.bin", "o2.bin"}) { // modified in 2001
        const QByteArray path = tree.file(old, QByteArray(2000, 'o'));
        const timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimes(path.constData(), times), 0);
    }
    SearchSettings saved;
    saved.drives = Text(tree.root());
    ASSERT_TRUE(SaveUserSearchSettings(saved));

    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QString testAnswer;
    AnswerSheet(&frame, [&](SearchSheet& sheet) {
        // "...": one exclude row composed in the include/exclude dialog.
        auto* timer = new QTimer(&sheet);
        QObject::connect(timer, &QTimer::timeout, &sheet, [&, timer] {
            auto* masks = qobject_cast<CIncludeExcludeDialog*>(QApplication::activeModalWidget());
            if (masks == nullptr || !masks->isVisible())
                return;
            timer->stop();
            for (QRadioButton* radio : masks->findChildren<QRadioButton*>())
                if (radio->text() == QStringLiteral("&Exclude"))
                    radio->click();
            masks->folderMatchBox()->setText(QStringLiteral("skip"));
            for (QCheckBox* box : masks->findChildren<QCheckBox*>())
                box->setChecked(true);
            masks->fileMatchBox()->setText(QStringLiteral("*"));
            masks->button(QStringLiteral("&Add"))->click();
            masks->testPathBox()->setText(QStringLiteral("x/skip/y/x1.bin"));
            testAnswer = masks->testResultLabel()->text();
            masks->accept();
        });
        timer->start(5);
        sheet.findChild<QPushButton*>(QStringLiteral("maskEditor"))->click();

        sheet.tabs()->setCurrentWidget(sheet.filterPage());
        CFilterPropPage& filter = *sheet.filterPage();
        filter.box(FilterBox::Before)->setText(QStringLiteral("%%today-3650"));
        filter.box(FilterBox::Less)->setText(QStringLiteral("1K"));
        filter.attributeBox(FilterAttribute::Hidden)->click(); // indeterminate -> clear
        filter.attributeBox(FilterAttribute::Hidden)->click(); // -> ticked: hidden files are left out
        sheet.buttons()->button(QDialogButtonBox::Ok)->click();
    });
    frame.action(CommandId::Search)->trigger();

    EXPECT_EQ(testAnswer, QStringLiteral("Left out: row 2, \"~/*/skip/*/*\", decides."));
    using Rows = std::vector<std::pair<QString, int>>;
    EXPECT_EQ(ListRows(frame, tree), (Rows{{"a.bin", 0}, {"b.bin", 2}}));
    const SearchSettings profile = Profile();
    EXPECT_EQ(profile.fileMask, QStringLiteral("*.*;~/*/skip/*/*"));
    EXPECT_EQ(profile.filter.minSizeFilter.bytes, 1024);
    EXPECT_EQ(profile.filter.skipFilesMask, Attr::Hidden);
    EXPECT_EQ(profile.filter.ignoreAttributes, Attr::All & ~Attr::Hidden);
    EXPECT_FALSE(profile.filter.minDateFilter.isNull());
}

} // namespace
} // namespace gemmary
