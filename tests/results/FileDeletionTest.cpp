/*
 * Runs DeleteFiles on real files in temporary folders and checks both the outcome reported for
 * each target and what is left on disk. A target is a snapshot of path, identity, size and times,
 * so a test takes it first, then alters, replaces or removes the file, and only then asks for the
 * deletion. Results are read by position: result i belongs to target i. The trash tests set up a
 * TrashHome before deleting, while the permanent ones need only a TempTree.
 */
#include "results/FileDeletion.h"

#include "support/TempTree.h"
#include "support/TrashHome.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gemmary {
namespace {

using test::TempTree;
using test::TrashHome;

// The file as a search would have listed it now.
DeleteTarget TargetOf(const QByteArray& path)
{
    // lstat describes a symbolic link itself, not what it points to. A failed call is recorded
    // with EXPECT, so the helper still returns a target, built from the zeroed struct.
    struct stat st {};
    EXPECT_EQ(::lstat(path.constData(), &st), 0) << path.constData();
    // The write time goes through UtcToLocal and the change time does not, so the two fields must
    // not be compared with each other.
    return {path, FileId{quint64(st.st_dev), quint64(st.st_ino)}, FileSize{st.st_size},
            UtcToLocal(FileTime::fromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)),
            FileTime::fromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec)};
}

// access follows symbolic links, so a link whose target is missing counts as not existing.
bool Exists(const QByteArray& path) { return ::access(path.constData(), F_OK) == 0; }

// The cancel flag stays false for the whole call, for tests whose run should reach each target.
std::vector<DeleteResult> Delete(const std::vector<DeleteTarget>& targets, DeleteMode mode)
{
    std::atomic<bool> cancel = false;
    return DeleteFiles(targets, mode, cancel);
}

TEST(FileDeletion, TrashTakesUnchangedFilesAndLeavesChangedOnes)
{
    TrashHome trash;
    TempTree tree;
    const QByteArray kept = tree.file("a/kept.txt", "same");
    // The snapshots are taken here, before the changes below. The positions 0 to 4 serve for both
    // targets and results in the rest of the test.
    const std::vector<DeleteTarget> targets = {
        TargetOf(tree.file("a/copy.txt", "same")),
        TargetOf(tree.file("a/grown.txt", "same")),
        TargetOf(tree.file("a/vanished.txt", "same")),
        TargetOf(tree.file("a/touched.txt", "same")),
        TargetOf(tree.file("a/replaced.txt", "same")),
    };
    // Grows the file from 4 to 14 bytes. Its write time may differ as well, but the size is the
    // reason expected below.
    tree.file("a/grown.txt", "same, and more");
    ::unlink(targets[2].path.constData());
    // UTIME_OMIT leaves the access time alone. Only the modification time is set, so size and
    // identity still match the snapshot.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, targets[3].path.constData(), times, 0), 0);
    ::unlink(targets[4].path.constData());
    // Same path, length and text, but a new file. The file system may give it a fresh inode number
    // or reuse the freed one, so which difference is noticed can vary; only the outcome is checked
    // for it, not the reason.
    tree.file("a/replaced.txt", "same");

    const auto results = Delete(targets, DeleteMode::Trash);
    // ASSERT ends the test on a wrong count, which keeps the indexing below in range.
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Deleted);
    EXPECT_TRUE(trash.Holds("copy.txt"));
    EXPECT_EQ(results[1].outcome, DeleteOutcome::Changed);
    EXPECT_EQ(results[1].reason, "its size changed since the search");
    EXPECT_EQ(results[2].outcome, DeleteOutcome::AlreadyGone);
    EXPECT_TRUE(results[2].isGone());
    EXPECT_EQ(results[3].outcome, DeleteOutcome::Changed);
    EXPECT_EQ(results[3].reason, "it was modified since the search");
    EXPECT_EQ(results[4].outcome, DeleteOutcome::Changed);
    for (const int i : {1, 3, 4})
        EXPECT_TRUE(Exists(targets[std::size_t(i)].path)) << i;
    EXPECT_TRUE(Exists(kept));
}

TEST(FileDeletion, ANewAccountWithoutADataFolderGetsItsTrashMade)
{
    TrashHome trash;
    // The test creates none of new/.local/share, so the deletion has to make the parents too.
    const QByteArray dataHome = trash.home().root() + "/new/.local/share";
    qputenv("XDG_DATA_HOME", dataHome);
    TempTree tree;
    const auto results = Delete({TargetOf(tree.file("copy.txt", "same"))}, DeleteMode::Trash);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Deleted) << results[0].reason.toStdString();
    EXPECT_TRUE(Exists(dataHome + "/Trash/files/copy.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(dataHome.constData(), &st), 0);
    // Masking with 0777 drops the file type bits. The new folder must be open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FileDeletion, AFileTheTrashRefusesIsNeverDeletedForGood)
{
    TrashHome trash;
    trash.Break();
    TempTree tree;
    const DeleteTarget target = TargetOf(tree.file("copy.txt", "x"));
    // The working folder is where a trash that cannot be made would put the file.
    TempTree work;
    // The working folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    const QString oldWork = QDir::currentPath();
    QDir::setCurrent(QFile::decodeName(work.root()));
    const auto results = Delete({target}, DeleteMode::Trash);
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Failed);
    EXPECT_EQ(results[0].reason, "no trash could take it");
    // Where it was, as it was; nothing left behind in the working folder.
    EXPECT_TRUE(IsUnchanged(target, nullptr));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("files")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("info")));
    QDir::setCurrent(oldWork);
}

// Runs `body` as a user without rights over root's files: in a child that gives up root when the
// suite runs as root. Returns the body's value.
int AsPlainUser(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    // Giving up root cannot be undone, so it happens in a child. Only the exit status comes back:
    // the body's value must fit in 0 to 255 and stay clear of 100 and 101, and expectations
    // recorded inside the body would be lost.
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t nogroup = 65534;
        // The user id goes last, because after setuid the process may no longer change its groups.
        if (::setgroups(1, &nogroup) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 101 stands for a child that did not exit normally, for example one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(FileDeletion, PermanentDeleteUnlinksAndNamesWhatItCannotDelete)
{
    TempTree tree;
    const QByteArray open = tree.file("open/copy.txt", "x");
    const QByteArray locked = tree.file("locked/copy.txt", "x");
    ::chmod(tree.root().constData(), 0755);
    ::chmod(tree.path("open").constData(), 0777);
    ::chmod(tree.path("locked").constData(), 0555);
    // Removing a file needs write permission on its folder, not on the file. With the modes set
    // above, a plain user can empty open (0777) but gets EACCES in locked (0555).
    const std::vector<DeleteTarget> targets = {TargetOf(open), TargetOf(locked)};
    // 0: as expected; 1: the open file stayed; 2: the locked one went; 3: wrong outcome or reason.
    const int verdict = AsPlainUser([&] {
        const auto results = Delete(targets, DeleteMode::Permanent);
        if (results[0].outcome != DeleteOutcome::Deleted)
            return 1;
        if (results[1].outcome != DeleteOutcome::Failed)
            return 2;
        return results[1].reason == QString::fromLocal8Bit(std::strerror(EACCES)) ? 0 : 3;
    });
    ::chmod(tree.path("locked").constData(), 0755);
    EXPECT_EQ(verdict, 0);
    EXPECT_FALSE(Exists(open));
    EXPECT_TRUE(Exists(locked));
}

TEST(FileDeletion, CancelStopsBeforeTheNextFileAndKeepsWhatWasDone)
{
    TempTree tree;
    std::vector<DeleteTarget> targets;
    for (int i = 0; i < 6; ++i)
        targets.push_back(TargetOf(tree.file("f" + QByteArray::number(i), "x")));
    std::atomic<bool> cancel = false;
    // The callback receives the number of files handled so far. Raising the flag at 2 leaves files
    // 0 and 1 deleted and files 2 to 5 untouched, each still with its own NotTried result.
    const auto results = DeleteFiles(targets, DeleteMode::Permanent, cancel, [&](int handled) {
        if (handled == 2)
            cancel = true;
    });
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(results[i].outcome, i < 2 ? DeleteOutcome::Deleted : DeleteOutcome::NotTried) << i;
        EXPECT_EQ(Exists(targets[i].path), i >= 2) << i;
    }
}

} // namespace
} // namespace gemmary
