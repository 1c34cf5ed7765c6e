/*
 * Moves temporary files with Trash and checks what ends up on disk afterwards: the file under
 * files/, its record under info/, or the untouched original plus a reason. The helpers work on raw
 * path bytes, and an empty reason from a move means success. The first tests use a home trash
 * under a temporary data folder. The OtherDisk fixture mounts a tmpfs, so that trash folders at
 * the top of a second disk come into play; a table of prepared disks then drives one test body,
 * run as root or as a plain account in a forked child.
 */
#include "actions/Trash.h"

#include "support/ScopedTimeZone.h"
#include "support/TempTree.h"
#include "support/TrashHome.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Failures show names as their bytes: printable ASCII as it is, anything else escaped.
static void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"';
    // Bytes from 0x80 up fail the range test whether char is signed (negative) or unsigned (above
    // '~'). The uchar cast keeps the shift from giving a negative index: 0xfc yields 15 and 12,
    // printed as \xfc.
    for (const char c : bytes) {
        if (c >= ' ' && c <= '~')
            *out << c;
        else
            *out << "\\x" << "0123456789abcdef"[uchar(c) >> 4] << "0123456789abcdef"[uchar(c) & 15];
    }
    *out << '"';
}
// Goes through UTF-8, so that two strings which look alike on a terminal still print differently.
static void PrintTo(const QString& text, std::ostream* out) { PrintTo(text.toUtf8(), out); }

namespace gemmary {
namespace {

using test::TempTree;
using test::TrashHome;

// Uses lstat so that a link counts as present even when its target is gone. An lstat that fails
// for another cause also reads as absent.
bool Exists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// Read on the path's bytes: names need not be valid UTF-8.
QByteArray Contents(const QByteArray& path)
{
    // A file that cannot be opened gives "(missing)", whatever the cause, so comparing contents
    // also checks that the file is there. A read error ends the loop just as the end of the file
    // does.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(missing)";
    QByteArray text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, got);
    ::close(fd);
    return text;
}

// Moves the file at `path` to the trash as a caller does: through its folder's descriptor.
QString MoveFile(Trash& trash, const QByteArray& path)
{
    // The slash stays with the folder: "/t/a/copy" splits into "/t/a/" and "copy", and a file
    // directly below the root still has "/" as its folder. A path without a slash gives an empty
    // folder name, which cannot be opened.
    const qsizetype slash = path.lastIndexOf('/');
    const int folder = ::open(path.left(slash + 1).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return QStringLiteral("test: cannot open the folder of %1").arg(QFile::decodeName(path));
    const QByteArray name = path.mid(slash + 1);
    // Taken through the same descriptor the move gets, and without following a link, so it
    // describes the entry itself. This is the state the move compares against.
    struct stat entry {};
    ::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW);
    const QString reason = trash.Move(folder, name, path, entry);
    ::close(folder);
    return reason;
}

// The value of `key` in a trash record, or "(none)".
QByteArray RecordValue(const QByteArray& record, const QByteArray& key)
{
    // Contents' "(missing)" fails the header test too, so an absent record shows up as "(not a
    // record)" and not as a missing key.
    const QList<QByteArray> lines = record.split('\n');
    if (lines.value(0) != "[Trash Info]")
        return "(not a record)";
    // Matching the key with its '=' keeps "Path" from matching a longer key that starts the same;
    // the first match wins.
    for (const QByteArray& line : lines) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return "(none)";
}

TEST(Trash, ANameThatIsNotUtf8MovesItselfNotItsReadableTwin)
{
    TrashHome home;
    TempTree tree;
    // The second is what the first reads as when its bytes are taken for UTF-8.
    const QByteArray chosen = tree.file("M\xfc" "nchen/photo\xff.jpg", "chosen");
    const QByteArray twin = tree.file("M\xef\xbf\xbd" "nchen/photo\xef\xbf\xbd.jpg", "twin");
    const test::ScopedTimeZone zone("XYZ-5"); // five hours east of UTC, no summer time
    // Local time is worked out from UTC by hand, so the expected value does not depend on the zone
    // handling being tested: 22:30:00 UTC becomes 03:30:00 on the next day.
    const auto now = [] {
        return QDateTime::currentDateTimeUtc().addSecs(5 * 3600).toString("yyyy-MM-ddTHH:mm:ss");
    };

    Trash trash;
    // The move may cross a second boundary, so the recorded date is checked against a span and not
    // one value. Dates in this fixed-width format sort as text in time order, which lets plain
    // string comparison do.
    const QString before = now();
    EXPECT_EQ(MoveFile(trash, chosen), "");
    const QString after = now();

    EXPECT_FALSE(Exists(chosen));
    // The twin must keep its contents: a move that went through decoded text would have taken this
    // file in place of the chosen one.
    EXPECT_EQ(Contents(twin), "twin");
    const QByteArray trashFolder = home.home().path(".local/share/Trash/");
    EXPECT_EQ(Contents(trashFolder + "files/photo\xff.jpg"), "chosen");
    const QByteArray record = Contents(trashFolder + "info/photo\xff.jpg.trashinfo");
    // The record holds percent-encoded bytes with slashes left as they are: 0xfc becomes %FC and
    // 0xff becomes %FF. Encoding the decoded text would give %EF%BF%BD in both places.
    EXPECT_EQ(RecordValue(record, "Path"), tree.root().toPercentEncoding("/") + "M%FCnchen/photo%FF.jpg");
    const QString date = QString::fromLatin1(RecordValue(record, "DeletionDate"));
    EXPECT_TRUE(before <= date && date <= after)
        << date.toStdString() << " not local time in [" << before.toStdString() << ", " << after.toStdString() << "]";
    // The temporary folders are removed by names read as text, which these names are not.
    for (const QByteArray& path :
         {trashFolder + "files/photo\xff.jpg", trashFolder + "info/photo\xff.jpg.trashinfo", twin})
        ::unlink(path.constData());
    ::rmdir(tree.path("M\xfc" "nchen").constData());
    ::rmdir(tree.path("M\xef\xbf\xbd" "nchen").constData());
}

// Another file renamed over the checked one just before the move (an editor saving) goes back
// where it was, and the trash keeps neither it nor a record of it.
TEST(Trash, AFileSwappedInAfterTheCheckIsPutBack)
{
    TrashHome home;
    TempTree tree;
    const QByteArray path = tree.file("doc.txt", "checked");
    // The descriptor and the stat are taken before the rename below; that order is what makes
    // `checked` describe a file no longer under this name.
    const int folder = ::open(tree.root().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    struct stat checked {};
    ASSERT_EQ(::fstatat(folder, "doc.txt", &checked, AT_SYMLINK_NOFOLLOW), 0);
    // Written beside the original, so the rename replaces doc.txt in one step and the name now
    // leads to a different inode.
    const QByteArray saved = tree.file("doc.txt.new", "saved later");
    ASSERT_EQ(::rename(saved.constData(), path.constData()), 0);

    Trash trash;
    // Called directly and not through MoveFile, which would stat the entry afresh and so miss the
    // swap.
    const QString reason = trash.Move(folder, "doc.txt", path, checked);
    ::close(folder);
    EXPECT_TRUE(reason.contains("put back")) << reason.toStdString();
    EXPECT_EQ(Contents(path), "saved later");
    const QByteArray trashFolder = home.home().path(".local/share/Trash/");
    EXPECT_FALSE(Exists(trashFolder + "files/doc.txt"));
    EXPECT_FALSE(Exists(trashFolder + "info/doc.txt.trashinfo"));
}

// A home trash that another account owns (a program run for root with the user's HOME) is not used.
TEST(Trash, AHomeTrashOfAnotherAccountIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the trash to another account";
    TrashHome home;
    TempTree tree;
    const QByteArray trashFolder = home.home().folder(".local/share/Trash");
    // The test runs as root, so an owner of 4242 differs from the account doing the move. Root
    // could still write there, which means that only an ownership check can refuse it.
    ASSERT_EQ(::chown(trashFolder.constData(), 4242, 4242), 0);
    const QByteArray path = tree.file("secret", "mine");
    Trash trash;
    const QString reason = MoveFile(trash, path);
    EXPECT_TRUE(reason.contains("belongs to another user")) << reason.toStdString();
    EXPECT_EQ(Contents(path), "mine");
    EXPECT_FALSE(Exists(trashFolder + "/files/secret"));
}

TEST(Trash, ATakenNameGetsAnotherAndNothingTheTrashHoldsIsReplaced)
{
    TrashHome home;
    TempTree tree;
    const QByteArray trashFolder = home.home().path(".local/share/Trash/");
    home.home().file(".local/share/Trash/files/a.txt", "trashed before");
    home.home().file(".local/share/Trash/info/a.txt.trashinfo", "its record");
    // Left without a record (a crash between the two steps), under the name tried next.
    home.home().file(".local/share/Trash/files/a.txt.2", "orphan");

    Trash trash;
    // Each file's contents are the name of its source folder, so a trashed file can be matched to
    // its record whatever name it was given.
    const QByteArrayList folders = {"x", "y", "z"};
    for (const QByteArray& folder : folders)
        ASSERT_EQ(MoveFile(trash, tree.file(folder + "/a.txt", folder)), "") << folder.constData();

    EXPECT_EQ(Contents(trashFolder + "files/a.txt"), "trashed before");
    EXPECT_EQ(Contents(trashFolder + "info/a.txt.trashinfo"), "its record");
    EXPECT_EQ(Contents(trashFolder + "files/a.txt.2"), "orphan");
    // Each moved file sits beside a record that names where it came from.
    QStringList found;
    for (QDirIterator records(QFile::decodeName(trashFolder + "info"), QDir::Files); records.hasNext();) {
        // The 5 is the length of "info/": ".../Trash/info/a.txt.trashinfo" is cut down to
        // "a.txt.trashinfo".
        const QByteArray recordName = QFile::encodeName(records.next()).mid(trashFolder.size() + 5);
        const QByteArray path = RecordValue(Contents(trashFolder + "info/" + recordName), "Path");
        // Skips the record prepared above: "its record" has no header, so RecordValue returns
        // "(not a record)", which does not start with the tree's root.
        if (!path.startsWith(tree.root()))
            continue;
        // One character is enough because the source folders are named x, y and z.
        const QByteArray folder = path.mid(tree.root().size(), 1);
        EXPECT_EQ(path, tree.root() + folder + "/a.txt");
        // Dropping the 10 characters of ".trashinfo" gives the name under files/. If a record were
        // paired with the wrong file, the contents would name another folder.
        EXPECT_EQ(Contents(trashFolder + "files/" + recordName.chopped(10)), folder) << recordName.constData();
        found << QString::fromLatin1(folder);
    }
    // The iterator promises no order. The sorted list also shows a record that is missing or
    // doubled.
    found.sort();
    EXPECT_EQ(found, QStringList({"x", "y", "z"}));
}

TEST(Trash, WithoutAHomeTrashAFileOfTheHomeDiskStaysAndTheReasonSaysWhy)
{
    struct Case {
        const char* label;
        std::function<QByteArray(const TrashHome&)> dataHome; // set in XDG_DATA_HOME; HOME emptied
        QString reason;
    };
    // A relative data folder expects the same reason as none at all: it is ignored, not resolved
    // against the working folder.
    const Case cases[] = {
        {"no home", [](const TrashHome&) { return QByteArray(); },
         "there is no home folder to hold the trash (HOME is not set)"},
        {"a relative data folder", [](const TrashHome&) { return QByteArray("share"); },
         "there is no home folder to hold the trash (HOME is not set)"},
        {"a data folder that is a file", [](const TrashHome& home) { return home.home().file("share", "x"); },
         "the trash cannot be made in <home>/share: Not a directory"},
    };
    for (const Case& c : cases) {
        TrashHome home;
        // Both variables are changed after TrashHome is made and before the Trash is constructed,
        // so the Trash sees this case's values.
        qputenv("HOME", "");
        qputenv("XDG_DATA_HOME", c.dataHome(home));
        TempTree tree;
        const QByteArray file = tree.file("a.txt", "x");
        // Where a trash that cannot be made might leave the file.
        TempTree work;
        // The working folder is an empty one, so a file or folder made by a relative path would
        // show up in the listing below. Expectations do not return early, so the old folder is
        // restored even when one fails.
        const QString oldWork = QDir::currentPath();
        QDir::setCurrent(QFile::decodeName(work.root()));
        Trash trash;
        // The root ends in a slash; dropping it keeps "<home>/share" from turning into a path with
        // a double slash.
        const QString reason = QString(c.reason).replace("<home>", QFile::decodeName(home.home().root().chopped(1)));
        EXPECT_EQ(MoveFile(trash, file), reason) << c.label;
        QDir::setCurrent(oldWork);
        EXPECT_TRUE(Exists(file)) << c.label;
        const QDir workFolder(QFile::decodeName(work.root()));
        EXPECT_EQ(workFolder.entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList()) << c.label;
    }
}

// Runs `body` as `uid` (in a child when that is not who we are) and returns its text.
QString AsUser(uid_t uid, const std::function<QString()>& body)
{
    // Without a change of account the body runs in this process. In the child, failed expectations
    // would be lost to the parent, so the body must report through its text.
    if (uid == ::geteuid())
        return body();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("test: no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // Groups are given up before the user id, because a process that is no longer root may not
        // change them.
        const gid_t gid = uid;
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(100);
        // The leading '=' tells an empty text, which means a successful move, from a child that
        // died before writing. Leaving with _exit skips the exit handlers and stream buffers
        // inherited from the parent.
        const QByteArray text = "=" + body().toUtf8();
        const bool written = ::write(pipe[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(written ? 0 : 101);
    }
    ::close(pipe[1]);
    // Read to the end before waiting: a child with more text than the pipe holds would block in
    // its write while the parent waited for it. The end arrives only because the parent closed its
    // own write end.
    QByteArray text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, got);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw wait status, so an exit code of 100 is shown as 25600 on Linux.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !text.startsWith('='))
        return QStringLiteral("test: the child failed (status %1)").arg(status);
    return QString::fromUtf8(text.mid(1));
}

// A tmpfs mounted by the test: another disk than the home trash's, where trash folders can be
// prepared as another account would. Needs root.
class OtherDisk : public ::testing::Test {
protected:
    // A skip here also skips the test body. The tree's root gets 0755 so that a child running as
    // another account can reach the disk below it.
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a second disk needs root; run the suite as root for these cases";
        ::chmod(tree_.root().constData(), 0755);
        disk_ = tree_.folder("disk");
        // With mode 0755 and root as owner, a plain account cannot make a folder at the top of
        // this disk; cases run as kUser need theirs prepared.
        if (::mount("gemmary-test", disk_.constData(), "tmpfs", 0, "mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounts_ << disk_;
    }
    void TearDown() override
    {
        // Newest first, since a later mount may lie inside an earlier one. This has to happen
        // before the tree is destroyed, as its folders are the mount points; detaching works even
        // if something still holds the disk open.
        for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount)
            ::umount2(mount->constData(), MNT_DETACH);
    }

public:
    QByteArray At(const QByteArray& relative) const { return disk_ + '/' + relative; }
    // The umask cuts the mode given to mkdir, for example 0777 to 0755 under 022, so chmod sets it
    // exactly. A failed assertion returns from this helper only, not from the test that called it.
    void Folder(const QByteArray& relative, mode_t mode, uid_t owner = 0) const
    {
        ASSERT_EQ(::mkdir(At(relative).constData(), mode), 0) << relative.constData();
        ASSERT_EQ(::chmod(At(relative).constData(), mode), 0);
        ASSERT_EQ(::chown(At(relative).constData(), owner, owner), 0);
    }
    // The link's target is made absolute on the disk, so it leads to the same place however deep
    // the link lies.
    void Symlink(const QByteArray& target, const QByteArray& relative) const
    {
        ASSERT_EQ(::symlink(At(target).constData(), At(relative).constData()), 0) << relative.constData();
    }
    // The new disk covers a folder that must already exist. Mode 0700 and root as owner match what
    // a root-run case expects of its trash, leaving the device as the difference.
    void Mount(const QByteArray& relative)
    {
        ASSERT_EQ(::mount("gemmary-test", At(relative).constData(), "tmpfs", 0, "mode=0700"), 0)
            << std::strerror(errno);
        mounts_ << At(relative);
    }
    // Must come last in a case's preparation, because nothing can be made on the disk afterwards.
    void ReadOnly() const
    {
        ASSERT_EQ(::mount(nullptr, disk_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }
    // Every file on the disk, by path below its top (symlinks not followed).
    QStringList FilesOnDisk() const
    {
        // Folders are not listed, so empty trash folders left by a refused move do not count.
        // Paths are sorted to allow comparison with a fixed list.
        QStringList files;
        for (QDirIterator it(QFile::decodeName(disk_), QDir::Files | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            files << it.next().mid(disk_.size() + 1);
        files.sort();
        return files;
    }
    // The home trash lies in the tree, outside the mounted disk, so a rename into it from there
    // cannot work. Passing another mount table lets a test hide the disk from the lookup.
    Trash MakeTrash(uid_t uid, const QByteArray& mountInfo = "/proc/self/mountinfo") const
    {
        return Trash(tree_.path("home/.local/share"), uid, mountInfo);
    }

protected:
    TempTree tree_;
    QByteArray disk_;
    QByteArrayList mounts_;
};

// The prepared disks spell these ids out in folder names and in an expected message, so a change
// here must be made there too.
constexpr uid_t kUser = 4242;
constexpr uid_t kOtherUser = 4243;

struct PreparedDisk {
    // Lets a failure show the case's label instead of the raw bytes of the struct.
    friend void PrintTo(const PreparedDisk& disk, std::ostream* out) { *out << disk.label; }
    const char* label;
    uid_t actor;                                     // who trashes private/secret, a 0700 folder of theirs
    std::function<void(OtherDisk&)> prepare;         // trash folders and the like, made as root
    const char* trashFolder;                         // where the file must land; empty: refused
    const char* reason;                              // part of the refusal
};

class PreparedTrash : public OtherDisk, public ::testing::WithParamInterface<PreparedDisk> {};

// The decoy a planted symlink points to: nothing may ever be written there.
constexpr const char* kDecoy = "elsewhere";

TEST_P(PreparedTrash, UsesOnlyTrashFoldersNobodyElseControls)
{
    const PreparedDisk& c = GetParam();
    // Open to everyone, so a move that followed a planted link would succeed and leave files for
    // FilesOnDisk to find.
    Folder(kDecoy, 0777);
    Folder("private", 0700, c.actor);
    const QByteArray secret = At("private/secret");
    tree_.file("disk/private/secret", "secret");
    ASSERT_EQ(::chown(secret.constData(), c.actor, c.actor), 0);
    // Runs after the secret is in place, since a case may make the disk read-only or hand the file
    // to another owner.
    c.prepare(*this);
    // Assertions in the preparation end only that function; without this the test would go on with
    // a half-made disk.
    if (HasFatalFailure())
        return;

    // The Trash is built inside the body, so its look at the disk as well as the move happen with
    // the actor's rights.
    const QString reason = AsUser(c.actor, [&] {
        Trash trash = MakeTrash(c.actor);
        return MoveFile(trash, secret);
    });

    const QByteArray landed = c.trashFolder;
    if (landed.isEmpty()) {
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
        // A bare cross-device error would only say that the home trash is on another disk, hiding
        // why this disk's own trash was refused.
        EXPECT_FALSE(reason.contains(QString::fromLocal8Bit(std::strerror(EXDEV)))) << reason.toStdString();
        EXPECT_EQ(FilesOnDisk(), QStringList({"private/secret"}));
        return;
    }
    EXPECT_EQ(reason, "");
    // The full listing shows three things at once: the original is gone, the decoy is empty and no
    // second trash was used.
    EXPECT_EQ(FilesOnDisk(), QStringList({QString::fromLatin1(landed + "/files/secret"),
                                          QString::fromLatin1(landed + "/info/secret.trashinfo")}));
    EXPECT_EQ(Contents(At(landed + "/files/secret")), "secret");
    // On another disk the path is relative to the top of that disk, unlike the absolute path in
    // the home trash's record.
    EXPECT_EQ(RecordValue(Contents(At(landed + "/info/secret.trashinfo")), "Path"), "private/secret");
    struct stat st {};
    // Using lstat makes a link fail the folder check even if it leads to a suitable folder.
    ASSERT_EQ(::lstat(At(landed).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, c.actor);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The cases show the order of choice: .Trash/<uid> if .Trash is a real, sticky folder and the
// user's folder in it is acceptable, otherwise .Trash-<uid>. A flaw in the shared trash alone does
// not refuse the move; one in .Trash-<uid> does.
const PreparedDisk kPreparedDisks[] = {
    {"NothingPrepared", 0, [](OtherDisk&) {}, ".Trash-0", ""},
    {"OwnTrashIsASymlink", 0, [](OtherDisk& d) { d.Symlink(kDecoy, ".Trash-0"); }, "",
     ".Trash-0 is a symbolic link"},
    {"OwnTrashOpenToOthers", 0, [](OtherDisk& d) { d.Folder(".Trash-0", 0755); }, "", "(mode 0755, not 0700)"},
    {"OwnTrashFilesIsASymlink", 0,
     [](OtherDisk& d) {
         d.Folder(".Trash-0", 0700);
         d.Symlink(kDecoy, ".Trash-0/files");
     },
     "", ".Trash-0/files is a symbolic link"},
    {"OwnTrashIsAnotherDisk", 0,
     [](OtherDisk& d) {
         d.Folder(".Trash-0", 0700);
         d.Mount(".Trash-0");
     },
     "", ".Trash-0 is on another disk than the file"},
    {"OwnTrashMadeByAnother", kUser,
     [](OtherDisk& d) {
         // The folders are writable by everyone, so the move would work; the owner is what must
         // rule them out.
         d.Folder(".Trash-4242", 0777, kOtherUser);
         d.Folder(".Trash-4242/files", 0777, kOtherUser);
         d.Folder(".Trash-4242/info", 0777, kOtherUser);
     },
     "", ".Trash-4242 belongs to another user (uid 4243)"},
    {"SharedTrash", 0, [](OtherDisk& d) { d.Folder(".Trash", 01777); }, ".Trash/0", ""},
    {"SharedTrashWithoutStickyBit", 0, [](OtherDisk& d) { d.Folder(".Trash", 0777); }, ".Trash-0", ""},
    {"SharedTrashIsASymlink", 0,
     [](OtherDisk& d) {
         // The target is itself sticky and open, so it would pass as a shared trash if the link
         // were followed.
         d.Folder("decoy-shared", 01777);
         d.Symlink("decoy-shared", ".Trash");
     },
     ".Trash-0", ""},
    {"SharedTrashUserFolderIsASymlink", 0,
     [](OtherDisk& d) {
         d.Folder(".Trash", 01777);
         d.Symlink(kDecoy, ".Trash/0");
     },
     ".Trash-0", ""},
    {"SharedTrashUserFolderOfAnother", kUser,
     [](OtherDisk& d) {
         d.Folder(".Trash", 01777);
         d.Folder(".Trash/4242", 0777, kOtherUser);
         // Prepared here because kUser cannot write at the top of the disk and so could not make
         // the fallback folder.
         d.Folder(".Trash-4242", 0700, kUser);
     },
     ".Trash-4242", ""},
    {"SharedAndOwnRefused", 0,
     [](OtherDisk& d) {
         // Both places fail, so the reason has to list the shared trash's fault first and go on
         // after the semicolon.
         d.Folder(".Trash", 0777);
         d.Symlink(kDecoy, ".Trash-0");
     },
     "", ".Trash does not have the sticky bit; "},
    {"ReadOnlyDisk", 0, [](OtherDisk& d) { d.ReadOnly(); }, "", "Read-only file system"},
    {"ReadOnlyDiskWithATrash", 0,
     [](OtherDisk& d) {
         // The whole trash exists already, so the refusal comes from writing into it and not from
         // making its folders.
         d.Folder(".Trash-0", 0700);
         d.Folder(".Trash-0/files", 0700);
         d.Folder(".Trash-0/info", 0700);
         d.ReadOnly();
     },
     "", "Read-only file system"},
    // Another's file in a sticky folder: the trash is fine, the rename is not allowed.
    {"AnothersFileInAStickyFolder", kUser,
     [](OtherDisk& d) {
         d.Folder(".Trash-4242", 0700, kUser);
         // In a sticky folder a file may be renamed away by its owner, the folder's owner or root.
         // Both now belong to root and the actor is kUser, so the rename gives EPERM although the
         // folder is writable.
         ASSERT_EQ(::chmod(d.At("private").constData(), 01777), 0);
         ASSERT_EQ(::chown(d.At("private").constData(), 0, 0), 0);
         ASSERT_EQ(::chown(d.At("private/secret").constData(), 0, 0), 0);
     },
     "", "Operation not permitted"},
};

INSTANTIATE_TEST_SUITE_P(Trash, PreparedTrash, ::testing::ValuesIn(kPreparedDisks),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(OtherDisk, ABindMountHasItsOwnTrashAtItsMountPoint)
{
    // On the same disk: only the mount table tells where the bound folder's mount begins.
    Folder("inner", 0755);
    Folder("bound", 0755);
    const QByteArray bound = At("bound");
    // Both sides have the same device number, yet a rename from one mount to another fails even
    // within one file system. A trash at the top of the disk would therefore not do.
    ASSERT_EQ(::mount(At("inner").constData(), bound.constData(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    mounts_ << bound;
    // Made after the bind mount, so the file really lies in "inner"; that is why the listing below
    // shows it under both names.
    const QByteArray file = tree_.file("disk/bound/photos/a.jpg", "a");

    Trash trash = MakeTrash(0);
    EXPECT_EQ(MoveFile(trash, file), "");
    // Seen twice: through the folder and through its bind mount.
    EXPECT_EQ(FilesOnDisk(), QStringList({"bound/.Trash-0/files/a.jpg", "bound/.Trash-0/info/a.jpg.trashinfo",
                                          "inner/.Trash-0/files/a.jpg", "inner/.Trash-0/info/a.jpg.trashinfo"}));
    // Relative to the bind mount's own top: "photos/a.jpg", not "bound/photos/a.jpg".
    EXPECT_EQ(RecordValue(Contents(bound + "/.Trash-0/info/a.jpg.trashinfo"), "Path"), "photos/a.jpg");
}

// As with a btrfs subvolume, whose device is not the one the mount table gives.
TEST_F(OtherDisk, ADiskTheMountTableDoesNotListIsFoundFromTheFileUp)
{
    // The table names only the root mount with device 0:1, so the tmpfs that holds the file has no
    // entry to match.
    const QByteArray table = tree_.file("mountinfo", "21 1 0:1 / / rw - ext4 /dev/root rw\n");
    const QByteArray file = tree_.file("disk/photos/2024/a.jpg", "a");
    Trash trash = MakeTrash(0, table);
    EXPECT_EQ(MoveFile(trash, file), "");
    EXPECT_EQ(FilesOnDisk(), QStringList({".Trash-0/files/a.jpg", ".Trash-0/info/a.jpg.trashinfo"}));
    // Both folders in the path show that the search climbed from "2024" past "photos" to the top
    // of the disk, and did not settle for the file's own folder.
    EXPECT_EQ(RecordValue(Contents(At(".Trash-0/info/a.jpg.trashinfo")), "Path"), "photos/2024/a.jpg");
}

} // namespace
} // namespace gemmary
