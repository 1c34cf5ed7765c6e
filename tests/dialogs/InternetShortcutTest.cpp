/*
 * Tests how a link target becomes a file name and how the shortcut file is then written. A table
 * of targets covers ShortcutName alone, while the other tests call WriteInternetShortcut on
 * temporary folders. An existing file is replaced only when it is itself a shortcut; anything else
 * under that name is reported as occupied and left as it was.
 */
#include "dialogs/InternetShortcut.h"

#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <ostream>

namespace gemmary {
namespace {

using test::TempTree;

struct NameCase {
    const char* target;
    const char* name;
};

// A stable name for the test list (the default prints the case's bytes, pointers included).
void PrintTo(const NameCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.target)); }

class ShortcutNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ShortcutNameTest, AfterTheLastSlashElseColonElseBackslash)
{
    EXPECT_EQ(ShortcutName(QString::fromUtf8(GetParam().target)), QString::fromUtf8(GetParam().name));
}

// The separators are tried in order, not by position. The first target also has a colon, but its
// slash counts, giving "about". The mail address has no slash, so the name starts after the colon,
// and the backslash counts only when both others are absent. With none of them the whole target is
// the name.
INSTANTIATE_TEST_SUITE_P(Rules, ShortcutNameTest,
                         ::testing::Values(NameCase{"https://example.org/about", "about"},
                                           NameCase{"https://example.org/", ""}, // the name is ".URL" alone
                                           NameCase{"mailto:info@example.org", "info@example.org"},
                                           NameCase{"share\\readme", "readme"},
                                           NameCase{"plain", "plain"}));

// Returns a marker instead of an empty array when the file cannot be opened, so a missing file is
// not mistaken for an empty one.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(WriteInternetShortcut, WritesTheUrlAndReplacesItsOwnEarlierShortcut)
{
    TempTree tree;
    const QString folder = QFile::decodeName(tree.path("Favorites")); // made when missing
    QString path;
    EXPECT_EQ(WriteInternetShortcut(folder, "https://example.org/about", &path), ShortcutOutcome::Written);
    EXPECT_EQ(path, folder + "/about.URL");
    EXPECT_EQ(Read(path), "[InternetShortcut]\r\nURL=https://example.org/about\r\n");
    // A different address with the same last part leads to the same file, about.URL, and the
    // earlier shortcut is overwritten.
    EXPECT_EQ(WriteInternetShortcut(folder, "ftp://other.org/about"), ShortcutOutcome::Written);
    EXPECT_EQ(Read(path), "[InternetShortcut]\r\nURL=ftp://other.org/about\r\n");
}

TEST(WriteInternetShortcut, LeavesAFileItDidNotMakeAlone)
{
    TempTree tree;
    const QByteArray mine = tree.file("Desktop/notes.URL", "my own notes\n");
    tree.file("elsewhere", "precious");
    // Writing through this link would destroy the file it points to, so that file is read again at
    // the end.
    tree.symlink(tree.path("elsewhere"), "Desktop/link.URL");
    tree.folder("Desktop/dir.URL");
    const QString folder = QFile::decodeName(tree.path("Desktop"));
    // The last part of each address selects one obstacle: a text file, a symbolic link and a
    // folder.
    EXPECT_EQ(WriteInternetShortcut(folder, "https://x.org/notes"), ShortcutOutcome::Occupied);
    EXPECT_EQ(WriteInternetShortcut(folder, "https://x.org/link"), ShortcutOutcome::Occupied);
    EXPECT_EQ(WriteInternetShortcut(folder, "https://x.org/dir"), ShortcutOutcome::Occupied);
    EXPECT_EQ(Read(QFile::decodeName(mine)), "my own notes\n");
    EXPECT_EQ(Read(QFile::decodeName(tree.path("elsewhere"))), "precious");
    // A NUL would cut the file name short in a system call, so such a target is refused. The
    // string is joined from pieces to keep the NUL inside it.
    EXPECT_EQ(WriteInternetShortcut(folder, QStringLiteral("https://x.org/a") + QChar(0) + QStringLiteral("b")),
              ShortcutOutcome::Escapes);
}

} // namespace
} // namespace gemmary
