/*
 * Runs real searches over temporary trees and checks what Run brings back and what its dialog
 * shows on the way. Run keeps handling the calling thread's events while the search works on
 * another thread, so whatever must happen during a search is set up before Run is called. A Hold
 * stops the search thread at a chosen message; the timer of WhenHeld, fired from inside Run, then
 * looks at the dialog, cancels or changes the tree, and lets the thread go on. This turns a race
 * between two threads into a fixed order.
 */
#include "app/SearchJob.h"

#include "dialogs/ProgressDlg.h"
#include "engine/cache/ChecksumCache.h"
#include "engine/text/Texts.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <semaphore>
#include <unistd.h>

namespace gemmary {
namespace {

using test::TempTree;

SearchSettings SettingsFor(const TempTree& tree)
{
    // The mask "*.*" has to let through names without a dot too: several tests name their files
    // just "a" and "b" and still expect a group.
    SearchSettings settings;
    settings.drives = QFile::decodeName(tree.root());
    settings.fileMask = QStringLiteral("*.*");
    return settings;
}

QStringList Names(const DuplicateGroup& group, const TempTree& tree)
{
    // Cuts the root off each path by its length in bytes, before decoding. The root ends in a
    // slash, so what is left is "sub/b.txt" and not "/sub/b.txt".
    QStringList names;
    for (const FileRecord& file : group.files)
        names << QFile::decodeName(file.path().mid(tree.root().size()));
    return names;
}

// Holds the search thread at the first message that `when` picks, until the test lets it go: the
// test acts on the window while the search is known to be at that point.
class Hold {
public:
    // The job's tap keeps a pointer to this Hold, so the Hold must live as long as the job can
    // still send messages.
    explicit Hold(SearchJob& job, std::function<bool(const QString&)> when)
    {
        job.SetMessageTap([this, when = std::move(when)](const QString& message) {
            // The first match is the one that holds. Later messages pass straight through, even if
            // `when` would pick them again, so one Release is enough for the whole run.
            if (reached_ || !when(message))
                return;
            message_ = message;
            reached_ = true;
            release_.acquire();
        });
    }
    ~Hold() { Release(); }
    bool reached() const { return reached_; }
    QString message() const { return message_; }
    void Release()
    {
        // Does nothing before the hold is reached, so call it after reached() is true. The
        // exchange lets a single caller through: the destructor may follow an explicit Release,
        // and a binary semaphore must not be raised above 1.
        if (reached_ && !released_.exchange(true))
            release_.release();
    }

private:
    // Setting this flag publishes message_ to the other thread, so message() may be read once
    // reached() has returned true.
    std::atomic<bool> reached_{false};
    std::atomic<bool> released_{false};
    QString message_; // written before reached_
    std::binary_semaphore release_{0};
};

// Runs `act` on the window's thread once the hold is reached (polling: the search thread cannot
// call into the window).
void WhenHeld(QObject* context, Hold& hold, std::function<void()> act)
{
    // Must be called before Run: the timer ticks in the event loop that Run keeps going, every 5
    // ms until the hold is reached.
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, &hold, act = std::move(act)] {
        if (!hold.reached())
            return;
        // Stopped before `act` runs, because reached() stays true from here on and `act` may
        // handle events itself; a timer still running would then call it a second time.
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(5);
}

TEST(SearchJobTest, FindsTheGroupsOfARealTreeOnAnotherThread)
{
    TempTree tree;
    const QByteArray k1(1000, 'a'), k5(5000, 'b');
    tree.file("a.txt", k1);
    tree.file("sub/b.txt", k1);
    tree.file("sub/deeper/c.txt", k1);
    tree.file("big1.bin", k5);
    tree.file("big2.bin", k5);
    // Has the size of the "a" files but other contents, so equal size alone must not bring it into
    // their group.
    tree.file("single.bin", QByteArray(1000, 'z'));
    QWidget window;
    window.show();
    SearchJob job(&window);

    const SearchRun run = job.Run(SettingsFor(tree));
    EXPECT_FALSE(job.isRunning());
    EXPECT_EQ(job.progressDialog(), nullptr);
    EXPECT_EQ(run.result.outcome, SearchResult::Outcome::Completed);
    ASSERT_EQ(run.result.groups.size(), 2u);
    // The group of larger files comes first, although its names sort after "a.txt".
    EXPECT_EQ(Names(run.result.groups[0], tree), (QStringList{"big1.bin", "big2.bin"}));
    EXPECT_EQ(Names(run.result.groups[1], tree), (QStringList{"a.txt", "sub/b.txt", "sub/deeper/c.txt"}));
    // One file of each group counts as the original: 1 + 2 = 3 duplicates, which take 1 x 5000 + 2
    // x 1000 = 7000 bytes.
    EXPECT_EQ(run.result.duplicateCount, 3);
    EXPECT_EQ(run.result.duplicateBytes, 7000);
    EXPECT_TRUE(run.unreadable.isEmpty());
}

TEST(SearchJobTest, TheSettingDecidesWhetherTheChecksumCacheIsUsed)
{
    // A cache folder of its own: the searches of other tests in this process made one already.
    QTemporaryDir cacheHome;
    const QByteArray sharedCacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", sharedCacheHome); });
    TempTree tree;
    tree.file("a", "same");
    tree.file("b", "same");
    // Asked for after the environment is changed, so that the path belongs to this test's own
    // folder.
    const QString cacheFile = ChecksumCache::DefaultFile();
    SearchSettings settings = SettingsFor(tree);
    SearchJob job(nullptr);

    // The run without the cache has to come first: once a run with it has made the file, its
    // absence can no longer be checked.
    settings.checksumCache = false;
    EXPECT_EQ(job.Run(settings).result.groups.size(), 1u);
    EXPECT_FALSE(QFile::exists(cacheFile));

    settings.checksumCache = true;
    SearchRun run = job.Run(settings);
    EXPECT_EQ(run.result.groups.size(), 1u);
    EXPECT_TRUE(QFile::exists(cacheFile));
    EXPECT_TRUE(run.cacheNote.isEmpty()) << run.cacheNote.toStdString();

    // A cache that cannot be used is named, and the search is the same.
    ASSERT_TRUE(QFile::remove(cacheFile));
    // A folder in the file's place can be neither read nor written as a file. The file has to be
    // removed first, since no folder can be made where a file stands.
    ASSERT_TRUE(QDir().mkpath(cacheFile));
    run = job.Run(settings);
    EXPECT_EQ(run.result.groups.size(), 1u);
    EXPECT_TRUE(run.cacheNote.contains(cacheFile)) << run.cacheNote.toStdString();
}

TEST(SearchJobTest, MaskAndPathListComeFromTheSettings)
{
    TempTree tree;
    tree.file("one/a.jpg", "same");
    tree.file("one/a.txt", "same");
    tree.file("two/b.jpg", "same");
    tree.file("three/c.jpg", "same");
    SearchSettings settings;
    // The list has an empty entry between the two separators, and its last folder ends in a slash;
    // neither may change what is found. The folder "three" is left out, so its equal file must not
    // appear, and "one/a.txt" fails the mask.
    settings.drives = QFile::decodeName(tree.path("one")) + QStringLiteral(";;") + QFile::decodeName(tree.path("two/"));
    settings.fileMask = QStringLiteral("*.jpg");
    SearchJob job(nullptr);
    const SearchRun run = job.Run(settings);
    ASSERT_EQ(run.result.groups.size(), 1u);
    EXPECT_EQ(Names(run.result.groups[0], tree), (QStringList{"one/a.jpg", "two/b.jpg"}));
}

TEST(SearchJobTest, TheDialogShowsTheSearchTextsWhileItRuns)
{
    TempTree tree;
    tree.file("a", "x");
    tree.file("b", "x");
    SearchJob job(nullptr);
    const QString looking = Strings::Text(Strings::kLookingForDuplicates);
    Hold hold(job, [&](const QString& m) { return m == looking; });
    // Filled in by the callback and checked after Run, when the dialog is no longer there to be
    // asked.
    QString shown;
    bool modal = false;
    WhenHeld(&job, hold, [&] {
        CProgressDlg* dialog = job.progressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(job.isRunning());
        modal = dialog->isModal() && dialog->isVisible();
        // A second search cannot start in the middle of this one.
        EXPECT_EQ(job.Run(SettingsFor(tree)).result.outcome, SearchResult::Outcome::CancelledWhileCollecting);
        // The message arrives through the window's event queue.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->message() == looking; }, 5000));
        shown = dialog->message();
        hold.Release();
    });
    const SearchRun run = job.Run(SettingsFor(tree));
    EXPECT_TRUE(modal);
    EXPECT_EQ(shown, looking);
    EXPECT_EQ(run.result.groups.size(), 1u);
}

TEST(SearchJobTest, TheDialogsBarMovesAndNamesTheFileDuringOneLongRead)
{
    TempTree tree;
    // Three files of 384 MiB, all zeros but the last byte, that take no room: one batch whose
    // only step comes after a long side-by-side read.
    const qint64 size = qint64(384) << 20;
    // Each file is made empty and then lengthened by truncate, which writes no data: the new part
    // is a hole that reads as zeros. The three files have equal size and contents and end up in
    // one group.
    for (const char* name : {"a.img", "b.img", "c.img"}) {
        const QByteArray path = tree.file(name, {});
        ASSERT_EQ(::truncate(path.constData(), size), 0);
    }
    SearchJob job(nullptr);
    // A short interval gives the read many chances to report before its single step is done.
    job.SetPulseInterval(std::chrono::milliseconds(10));
    std::vector<int> bars;
    QStringList messages;
    QTimer watch;
    // Samples the dialog every 2 ms from inside Run. The pointer is tested each time, as there is
    // no dialog when no search is running.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (CProgressDlg* dialog = job.progressDialog()) {
            bars.push_back(dialog->barValue());
            messages << dialog->message();
        }
    });
    watch.start(2);
    const SearchRun run = job.Run(SettingsFor(tree));
    watch.stop();
    ASSERT_EQ(run.result.groups.size(), 1u);
    EXPECT_EQ(run.result.groups[0].files.size(), 3u);
    // Equal neighbours are allowed, since many samples see the same value; a bar that moves back
    // would fail.
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
    EXPECT_TRUE(std::any_of(bars.begin(), bars.end(), [](int bar) { return bar > 0 && bar < 200; }))
        << "the bar stood still during the read";
    // Compares just the start of the message, up to the open bracket, so what follows may vary.
    // One file is named and the other two of the three are counted.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const QString& m) {
        return m.startsWith(QFile::decodeName(tree.path("a.img")) + QStringLiteral(" and 2 more files of its size  ("));
    })) << "the file being read was never named";
}

TEST(SearchJobTest, CancelWhileCollectingGivesNoGroups)
{
    TempTree tree;
    // Spreads twenty equal files over four folders, five in each: file 7 goes to "f3/7", for
    // example.
    for (int i = 0; i < 20; ++i)
        tree.file("f" + QByteArray::number(i % 4) + "/" + QByteArray::number(i), "same");
    QWidget window;
    SearchJob job(&window);
    // The walk's first message is the first folder it enters.
    Hold hold(job, [](const QString&) { return true; });
    WhenHeld(&job, hold, [&] {
        // The search thread is still held here, so the cancel is in place before the walk can take
        // another step.
        QTest::mouseClick(job.progressDialog()->cancelButton(), Qt::LeftButton);
        hold.Release();
    });
    const SearchRun run = job.Run(SettingsFor(tree));
    EXPECT_EQ(run.result.outcome, SearchResult::Outcome::CancelledWhileCollecting);
    EXPECT_TRUE(run.result.groups.empty());
    EXPECT_EQ(run.result.duplicateCount, 0);

    // The next search starts afresh.
    job.SetMessageTap({});
    // All twenty files are equal and make one group, so a cancel left over from the first run
    // would show here.
    EXPECT_EQ(job.Run(SettingsFor(tree)).result.groups.size(), 1u);
}

TEST(SearchJobTest, CancelWhileScanningKeepsEveryCompleteGroupFound)
{
    TempTree tree;
    for (const int size : {3000, 2000, 1000}) {
        // Each size gets its own letter: 3000 / 1000 = 3 gives 'd', 2000 gives 'c' and 1000 gives
        // 'b'.
        const QByteArray contents(size, char('a' + size / 1000));
        tree.file(QByteArray::number(size) + "-1", contents);
        tree.file(QByteArray::number(size) + "-2", contents);
        tree.file(QByteArray::number(size) + "-3", contents);
    }
    SearchJob job(nullptr);
    job.SetBatchFiles(3); // one size at a time
    // This text first comes when a batch has produced duplicates. The largest size is read first,
    // so the hold falls after the 3000-byte group and before the next one.
    Hold hold(job, [](const QString& m) { return m.contains(QStringLiteral("duplicate files")); });
    WhenHeld(&job, hold, [&] {
        QTest::keyClick(job.progressDialog(), Qt::Key_Escape);
        hold.Release();
    });
    const SearchRun run = job.Run(SettingsFor(tree));
    // Two duplicates of 3000 bytes each make 6000. The message seen at the hold and the final
    // result must agree, which shows that nothing was added after the cancel.
    EXPECT_EQ(hold.message(), FoundDuplicatesText(2, 6000));
    EXPECT_EQ(run.result.outcome, SearchResult::Outcome::CancelledWhileScanning);
    ASSERT_EQ(run.result.groups.size(), 1u);
    EXPECT_EQ(Names(run.result.groups[0], tree), (QStringList{"3000-1", "3000-2", "3000-3"}));
    EXPECT_EQ(run.result.duplicateCount, 2);
    EXPECT_EQ(run.result.duplicateBytes, 6000);
}

// What the main window does when it is closed during a search: cancel, and let Run come back.
TEST(SearchJobTest, CancelFromTheWindowEndsTheRunAndADestroyedJobWaitsForItsThread)
{
    TempTree tree;
    tree.file("a", "x");
    tree.file("b", "x");
    // Held by pointer so that the test can destroy the job itself, while the Hold that its tap
    // points to still exists.
    auto job = std::make_unique<SearchJob>(nullptr);
    Hold hold(*job, [](const QString&) { return true; });
    WhenHeld(job.get(), hold, [&] {
        job->Cancel();
        hold.Release();
    });
    const SearchRun run = job->Run(SettingsFor(tree));
    EXPECT_EQ(run.result.outcome, SearchResult::Outcome::CancelledWhileCollecting);
    EXPECT_FALSE(job->isRunning());
    job.reset();
}

// A file that goes away between the walk and the reading is passed over and named.
TEST(SearchJobTest, NamesTheFilesItCouldNotRead)
{
    TempTree tree;
    tree.file("a", "same");
    tree.file("b", "same");
    const QByteArray gone = tree.file("c", "same");
    SearchJob job(nullptr);
    const QString looking = Strings::Text(Strings::kLookingForDuplicates);
    // At this message the walk has already listed all three files but has not yet read them, which
    // is the moment "c" has to vanish.
    Hold hold(job, [&](const QString& m) { return m == looking; });
    WhenHeld(&job, hold, [&] {
        EXPECT_EQ(::unlink(gone.constData()), 0);
        hold.Release();
    });
    const SearchRun run = job.Run(SettingsFor(tree));
    ASSERT_EQ(run.result.groups.size(), 1u);
    // The two files that are left still form a group; the missing one costs the search nothing but
    // its own entry.
    EXPECT_EQ(Names(run.result.groups[0], tree), (QStringList{"a", "b"}));
    EXPECT_EQ(run.unreadable, QByteArrayList{gone});
    EXPECT_EQ(run.result.unreadableFiles, 1);
}

} // namespace
} // namespace gemmary
