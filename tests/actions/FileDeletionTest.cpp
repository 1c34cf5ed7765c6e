#include "actions/FileDeletion.h"

#include "actions/FolderDescriptors.h"
#include "actions/PlanFixtures.h"

#include "support/TempTree.h"
#include "support/TrashHome.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gemmary {
namespace {

using test::AddGroup;
using test::OneGroup;
using test::TargetOf;
using test::TargetsOf;
using test::TempTree;
using test::TrashHome;

bool Exists(const QByteArray& path) { return ::access(path.constData(), F_OK) == 0; }

std::vector<DeleteResult> Delete(const DeletionPlan& plan, DeleteMode mode, bool compare = true)
{
    std::atomic<bool> cancel = false;
    return DeleteFiles(plan, DeleteOptions{mode, compare}, cancel);
}

// Returns once a file changed now gets a change time other than `target`'s: a change made at
// once could otherwise fall within the same tick of the file system's clock.
void AfterItsChangeTime(const DeleteTarget& target, const TempTree& tree)
{
    for (int i = 0; i < 1000; ++i) {
        const DeleteTarget scratch = TargetOf(tree.file(".tick", "x"));
        if (scratch.changeTime != target.changeTime)
            return;
        ::usleep(1000);
    }
    ADD_FAILURE() << "the clock did not move";
}

// Writes `contents` over the file in place and puts its modification time back.
void RewriteKeepingModificationTime(const QByteArray& path, const QByteArray& contents)
{
    struct stat st {};
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, contents.constData(), size_t(contents.size()), 0), contents.size());
    ::close(fd);
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
}

TEST(FileDeletion, TrashTakesUnchangedFilesAndLeavesChangedOnes)
{
    TrashHome trash;
    TempTree tree;
    const QByteArray kept = tree.file("a/kept.txt", "same");
    const std::vector<DeleteTarget> targets = {
        TargetOf(tree.file("a/copy.txt", "same")),
        TargetOf(tree.file("a/grown.txt", "same")),
        TargetOf(tree.file("a/vanished.txt", "same")),
        TargetOf(tree.file("a/touched.txt", "same")),
        TargetOf(tree.file("a/replaced.txt", "same")),
    };
    tree.file("a/grown.txt", "same, and more");
    ::unlink(targets[2].path.constData());
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, targets[3].path.constData(), times, 0), 0);
    ::unlink(targets[4].path.constData());
    tree.file("a/replaced.txt", "same");

    const auto results = Delete(OneGroup(targets, {TargetOf(kept)}), DeleteMode::Trash);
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
    const QByteArray dataHome = trash.home().root() + "/new/.local/share";
    qputenv("XDG_DATA_HOME", dataHome);
    TempTree tree;
    const DeletionPlan plan =
        OneGroup(TargetsOf({tree.file("copy.txt", "same")}), TargetsOf({tree.file("kept.txt", "same")}));
    const auto results = Delete(plan, DeleteMode::Trash);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Deleted) << results[0].reason.toStdString();
    EXPECT_TRUE(Exists(dataHome + "/Trash/files/copy.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(dataHome.constData(), &st), 0);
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
    const QString oldWork = QDir::currentPath();
    QDir::setCurrent(QFile::decodeName(work.root()));
    const auto results = Delete(OneGroup({target}, TargetsOf({tree.file("kept", "x")})), DeleteMode::Trash);
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Failed);
    EXPECT_TRUE(results[0].reason.startsWith("no trash could take it")) << results[0].reason.toStdString();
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
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t nogroup = 65534;
        if (::setgroups(1, &nogroup) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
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
    const DeletionPlan plan = OneGroup(TargetsOf({open, locked}), TargetsOf({tree.file("kept", "x")}));
    // 0: as expected; 1: the open file stayed; 2: the locked one went; 3: wrong outcome or reason.
    const int verdict = AsPlainUser([&] {
        const auto results = Delete(plan, DeleteMode::Permanent);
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
    const auto results = DeleteFiles(OneGroup(targets, TargetsOf({tree.file("kept", "x")})), {DeleteMode::Permanent},
                                     cancel, [&](const DeleteProgress& progress) {
                                         if (progress.files == 2)
                                             cancel = true;
                                     });
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(results[i].outcome, i < 2 ? DeleteOutcome::Deleted : DeleteOutcome::NotTried) << i;
        EXPECT_EQ(Exists(targets[i].path), i >= 2) << i;
    }
}

class EitherMode : public ::testing::TestWithParam<DeleteMode> {
protected:
    TrashHome trash;
    TempTree tree;
};

INSTANTIATE_TEST_SUITE_P(Modes, EitherMode, ::testing::Values(DeleteMode::Permanent, DeleteMode::Trash),
                         [](const auto& info) { return info.param == DeleteMode::Trash ? "Trash" : "Permanent"; });

// Another program removed the head of a group after the search: its other files are its last copies.
TEST_P(EitherMode, FilesWhoseCopiesThatStayAreGoneOrChangedAreRefusedAndNamed)
{
    DeletionPlan plan;
    const QByteArray a3 = tree.file("a3", "three");
    AddGroup(plan, TargetsOf({tree.file("b3", "three"), tree.file("c3", "three")}), TargetsOf({a3}));
    // The first copy that stays changed; the second is as the search found it.
    const QByteArray d4 = tree.file("d4", "four");
    AddGroup(plan, TargetsOf({tree.file("e4", "four")}), TargetsOf({d4, tree.file("f4", "four")}));
    ::unlink(a3.constData());
    tree.file("d4", "four!");

    const auto results = Delete(plan, GetParam());
    ASSERT_EQ(results.size(), 3u);
    for (const int i : {0, 1}) {
        EXPECT_EQ(results[i].outcome, DeleteOutcome::NoCopyStays) << i;
        EXPECT_EQ(results[i].reason, QStringLiteral("no copy of it that stays is unchanged (%1: %2)")
                                         .arg(QString::fromUtf8(a3), QString::fromLocal8Bit(std::strerror(ENOENT))));
    }
    EXPECT_TRUE(Exists(tree.path("b3")) && Exists(tree.path("c3")));
    EXPECT_EQ(results[2].outcome, DeleteOutcome::Deleted) << results[2].reason.toStdString();
    EXPECT_FALSE(Exists(tree.path("e4")));
}

struct ChangeCase {
    const char* name;
    // Changes the file after the search; the change time moves on, the rest may not.
    std::function<void(const QByteArray& path)> change;
    const char* reason;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangedSinceTheSearch : public ::testing::TestWithParam<ChangeCase> {};

// Only the change time tells: the comparison is off, and the file keeps its size and modification time.
TEST_P(ChangedSinceTheSearch, IsRefusedEvenWithoutTheComparison)
{
    TempTree tree;
    const QByteArray path = tree.file("copy", "same");
    const DeletionPlan plan = OneGroup(TargetsOf({path}), TargetsOf({tree.file("kept", "same")}));
    AfterItsChangeTime(plan.groups[0].going[0], tree);
    GetParam().change(path);
    if (std::string_view(GetParam().name) == "RemovedAndMadeAgain" && TargetOf(path).id != plan.groups[0].going[0].id)
        GTEST_SKIP() << "the file system gave the new file another inode";

    const auto results = Delete(plan, DeleteMode::Permanent, false);
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Changed);
    EXPECT_EQ(results[0].reason, GetParam().reason);
    EXPECT_TRUE(Exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedSinceTheSearch,
    ::testing::Values(ChangeCase{"RewrittenInPlace",
                                 [](const QByteArray& path) { RewriteKeepingModificationTime(path, "SAME"); },
                                 "it was changed since the search"},
                      ChangeCase{"RemovedAndMadeAgain",
                                 [](const QByteArray& path) {
                                     struct stat st {};
                                     ASSERT_EQ(::lstat(path.constData(), &st), 0);
                                     ASSERT_EQ(::unlink(path.constData()), 0);
                                     const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                                     ASSERT_EQ(::write(fd, "SAME", 4), 4);
                                     ::close(fd);
                                     const struct timespec times[2] = {st.st_atim, st.st_mtim};
                                     ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
                                 },
                                 "it was changed since the search"}),
    [](const auto& info) { return std::string(info.param.name); });

// The search's record of the file still matches (a stale checksum cache, or a change the file
// system's times cannot show): only the comparison with the copy that stays can tell.
TEST(FileDeletion, ContentsThatDifferFromTheCopyThatStaysAreRefusedWhileTheComparisonIsOn)
{
    for (const bool compare : {true, false}) {
        TempTree tree;
        const QByteArray kept = tree.file("kept", QByteArray(3 * 1024 * 1024, 'x'));
        QByteArray other(3 * 1024 * 1024, 'x');
        other[2 * 1024 * 1024 + 5] = 'y'; // in the third block
        const QByteArray copy = tree.file("copy", other);
        const auto results = Delete(OneGroup(TargetsOf({copy}), TargetsOf({kept})), DeleteMode::Permanent, compare);
        if (compare) {
            EXPECT_EQ(results[0].outcome, DeleteOutcome::Changed);
            EXPECT_EQ(results[0].reason,
                      QStringLiteral("its contents differ from those of %1, which stays").arg(QString::fromUtf8(kept)));
            EXPECT_TRUE(Exists(copy));
        } else {
            EXPECT_EQ(results[0].outcome, DeleteOutcome::Deleted);
            EXPECT_FALSE(Exists(copy));
        }
    }
}

// Every file of a group selected (the user said the group may lose every copy): the others are
// checked against the last, which goes last; without it, nothing of the group goes.
TEST(FileDeletion, AWholeGroupIsCheckedAgainstItsLastFileWhichGoesLast)
{
    TempTree tree;
    const QByteArray first = tree.file("first", "same");
    const QByteArray other = tree.file("other", "SAME"); // its record matches, its contents do not
    const QByteArray last = tree.file("last", "same");
    const auto results = Delete(OneGroup(TargetsOf({first, other, last}), {}), DeleteMode::Permanent);
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(results[1].outcome, DeleteOutcome::Changed) << results[1].reason.toStdString();
    EXPECT_EQ(results[2].outcome, DeleteOutcome::Deleted);
    EXPECT_TRUE(Exists(other));

    const QByteArray a = tree.file("a", "x");
    const QByteArray z = tree.file("z", "x");
    const DeletionPlan plan = OneGroup(TargetsOf({a, z}), {});
    ::unlink(z.constData());
    const auto refused = Delete(plan, DeleteMode::Permanent);
    EXPECT_EQ(refused[0].outcome, DeleteOutcome::NoCopyStays);
    EXPECT_EQ(refused[1].outcome, DeleteOutcome::AlreadyGone);
    EXPECT_TRUE(Exists(a));
}

// While the files of P are deleted, P becomes a link to a folder that was never searched, whose
// names are other links to the same files (so that a check by path finds "the same file").
TEST_P(EitherMode, AFolderSwappedForALinkIsNeverFollowed)
{
    const QByteArray kept = tree.file("kept", "same");
    std::vector<DeleteTarget> going;
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "f" + QByteArray::number(i);
        tree.file("P/" + name, "same");
        tree.hardlink("P/" + name, "victim/" + name);
    }
    for (int i = 0; i < 4; ++i)
        going.push_back(TargetOf(tree.path("P/f" + QByteArray::number(i))));
    std::atomic<bool> cancel = false;
    const auto results = DeleteFiles(OneGroup(going, TargetsOf({kept})), {GetParam()}, cancel,
                                     [&](const DeleteProgress& progress) {
                                         if (progress.files != 1 || Exists(tree.path("P.away")))
                                             return;
                                         const QByteArray away = tree.path("P.away");
                                         ASSERT_EQ(::rename(tree.path("P").constData(), away.constData()), 0);
                                         tree.symlink("victim", "P");
                                     });
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Deleted);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Exists(tree.path("victim/f" + QByteArray::number(i)))) << i;
    EXPECT_TRUE(Exists(kept));
}

// The file as a search that listed it in `folder` would have found it now.
DeleteTarget ListedIn(const QByteArray& folder, const QByteArray& path)
{
    DeleteTarget target = TargetOf(path);
    struct stat st {};
    EXPECT_EQ(::stat(folder.constData(), &st), 0) << folder.constData();
    target.folderId = FileId{quint64(st.st_dev), quint64(st.st_ino)};
    return target;
}

// A search root reached through a link (a home below a linked /home): its files are deleted
// through the link while it leads to the folder the search listed, and never once it leads
// elsewhere, nor when another real folder took the listed one's place.
TEST_P(EitherMode, AFolderTheSearchReachedThroughALinkIsUsedOnlyWhileItIsThatFolder)
{
    const QByteArray kept = tree.file("kept", "same");
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "f" + QByteArray::number(i);
        tree.file("real/" + name, "same");
        tree.hardlink("real/" + name, "victim/" + name);
    }
    tree.symlink("real", "L");
    const QByteArray real = tree.path("real");
    const auto deleteOne = [&](const char* name) {
        return Delete(OneGroup({ListedIn(real, tree.path("L/") + name)}, TargetsOf({kept})), GetParam())[0];
    };

    const DeleteResult throughTheLink = deleteOne("f0");
    EXPECT_EQ(throughTheLink.outcome, DeleteOutcome::Deleted) << throughTheLink.reason.toStdString();
    EXPECT_FALSE(Exists(tree.path("real/f0")));

    // The target is taken while the link still leads to the listed folder; then the link moves.
    const DeleteTarget f1 = ListedIn(real, tree.path("L/f1"));
    ASSERT_EQ(::unlink(tree.path("L").constData()), 0);
    tree.symlink("victim", "L");
    const DeleteResult elsewhere = Delete(OneGroup({f1}, TargetsOf({kept})), GetParam())[0];
    EXPECT_EQ(elsewhere.outcome, DeleteOutcome::Failed);
    EXPECT_TRUE(elsewhere.reason.contains("symbolic link")) << elsewhere.reason.toStdString();

    const DeleteTarget f2 = ListedIn(real, tree.path("L/f2"));
    ASSERT_EQ(::unlink(tree.path("L").constData()), 0);
    ASSERT_EQ(::rename(tree.path("victim").constData(), tree.path("L").constData()), 0);
    const DeleteResult replaced = Delete(OneGroup({f2}, TargetsOf({kept})), GetParam())[0];
    EXPECT_EQ(replaced.outcome, DeleteOutcome::Failed);
    EXPECT_EQ(replaced.reason, "its folder is no longer the folder the search listed");

    for (const char* left : {"real/f1", "real/f2", "L/f1", "L/f2"})
        EXPECT_TRUE(Exists(tree.path(left))) << left;
    EXPECT_TRUE(Exists(kept));
}

// A file renamed over the selected one after its last check (an editor saving) is never the one
// that goes: it is put back, with its new contents, and nothing else is left beside it.
TEST_P(EitherMode, AFileSavedOverTheSelectedOneAtTheLastMomentStays)
{
    const QByteArray kept = tree.file("kept", "same");
    const QByteArray copy = tree.file("work/copy", "same");
    DeleteOptions options{GetParam()};
    options.beforeRemoval = [&](const QByteArray& path) {
        const QByteArray saved = tree.file("work/copy.saving", "edited");
        ASSERT_EQ(::rename(saved.constData(), path.constData()), 0);
    };
    std::atomic<bool> cancel = false;
    const auto results = DeleteFiles(OneGroup(TargetsOf({copy}), TargetsOf({kept})), options, cancel);
    EXPECT_FALSE(results[0].isGone());
    EXPECT_TRUE(results[0].reason.contains("another file took its place")) << results[0].reason.toStdString();
    QFile file(QFile::decodeName(copy));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "edited");
    EXPECT_EQ(QDir(QFile::decodeName(tree.path("work"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"copy"});
}

// Another user's file in a sticky folder: the reason is the call's own error, for either mode.
TEST_P(EitherMode, AFileOfAnotherUserInAStickyFolderIsRefusedWithTheRealCause)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    ::chmod(tree.root().constData(), 0755);
    const QByteArray kept = tree.file("kept", "same");
    const QByteArray theirs = tree.file("sticky/copy", "same");
    ::chmod(tree.path("sticky").constData(), 01777);
    const QByteArray dataHome = tree.folder("plain/.local/share");
    ASSERT_EQ(::chown(tree.path("plain").constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(tree.path("plain/.local").constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(dataHome.constData(), 65534, 65534), 0);
    const DeletionPlan plan = OneGroup(TargetsOf({theirs}), TargetsOf({kept}));
    const DeleteMode mode = GetParam();
    // 0: refused with EPERM's text; 1: deleted; 2: another reason.
    const int verdict = AsPlainUser([&] {
        qputenv("XDG_DATA_HOME", dataHome);
        const auto results = Delete(plan, mode);
        if (results[0].isGone())
            return 1;
        return results[0].outcome == DeleteOutcome::Failed
                       && results[0].reason.contains(QString::fromLocal8Bit(std::strerror(EPERM)))
                   ? 0
                   : 2;
    });
    EXPECT_EQ(verdict, 0);
    EXPECT_TRUE(Exists(theirs));
}

// Two folders whose names differ only in a byte that is not UTF-8, and its replacement character.
TEST_P(EitherMode, NamesThatAreNotUtf8ReachTheRightFile)
{
    const QByteArray selected = tree.file("M\xfcnchen/a", "same");
    const QByteArray twin = tree.file("M\xef\xbf\xbdnchen/a", "same");
    const auto results = Delete(OneGroup(TargetsOf({selected}), TargetsOf({twin})), GetParam());
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Deleted) << results[0].reason.toStdString();
    EXPECT_FALSE(Exists(selected));
    EXPECT_TRUE(Exists(twin));
}

TEST(FileDeletion, CancelWithinALongComparisonLeavesTheFileUntried)
{
    TempTree tree;
    const QByteArray contents(8 * 1024 * 1024, 'z');
    const QByteArray copy = tree.file("copy", contents);
    const DeletionPlan plan = OneGroup(TargetsOf({copy}), TargetsOf({tree.file("kept", contents)}));
    std::atomic<bool> cancel = false;
    std::vector<DeleteProgress> seen;
    const auto results = DeleteFiles(plan, {DeleteMode::Permanent}, cancel, [&](const DeleteProgress& progress) {
        seen.push_back(progress);
        cancel = true;
    });
    EXPECT_EQ(results[0].outcome, DeleteOutcome::NotTried);
    EXPECT_TRUE(Exists(copy));
    ASSERT_EQ(seen.size(), 1u); // one block compared, then it stopped
    EXPECT_EQ(seen[0].files, 0);
    EXPECT_GT(seen[0].bytes, 0);
    EXPECT_LT(seen[0].bytes, contents.size());
}

class FolderResolveTest : public ::testing::TestWithParam<FolderResolve> {};

INSTANTIATE_TEST_SUITE_P(Ways, FolderResolveTest, ::testing::Values(FolderResolve::OneCall, FolderResolve::StepByStep),
                         [](const auto& info) {
                             return info.param == FolderResolve::OneCall ? "OneCall" : "StepByStep";
                         });

TEST_P(FolderResolveTest, ALinkAnywhereOnThePathIsRefused)
{
    TempTree tree;
    tree.file("real/sub/file", "x");
    tree.symlink("real", "link");
    const UniqueFd real = OpenFolderWithoutLinks(tree.path("real/sub/"), GetParam());
    ASSERT_TRUE(real.isValid()) << std::strerror(errno);
    struct stat st {};
    EXPECT_EQ(::fstatat(real.get(), "file", &st, AT_SYMLINK_NOFOLLOW), 0);
    for (const QByteArray& path : {tree.path("link/sub"), tree.path("real/sub/../../link")}) {
        errno = 0;
        EXPECT_FALSE(OpenFolderWithoutLinks(path, GetParam()).isValid()) << path.constData();
        EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << std::strerror(errno);
    }
    EXPECT_TRUE(OpenFolderWithoutLinks("/", GetParam()).isValid());
    EXPECT_FALSE(OpenFolderWithoutLinks("relative/folder", GetParam()).isValid());
}

} // namespace
} // namespace gemmary
