/*
 * Triggers the main window's Open, Explore and Properties commands and checks what reaches the
 * desktop, the file manager on the bus, the message line or the program's own dialog. The fixture
 * fills a tree, searches it and leaves four result rows for the tests to focus. ScriptedDesktop
 * records what is opened and can be told to fail, while FakeFileManager exists just in the tests
 * that want a file manager. Explore and Properties finish with a signal, so they go through
 * RunAndSettle. A second fixture repeats the checks on a path that is not valid UTF-8.
 */
#include "app/ShellCommands.h"

#include "app/AppTestSupport.h"
#include "app/CommandTable.h"
#include "app/ResultCommands.h"
#include "dialogs/PropertiesDialog.h"
#include "support/ScriptedDesktop.h"
#include "support/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <sys/stat.h>

namespace gemmary {
namespace {

using namespace test;

// A file manager of the test's own on the test program's private session bus: it records the
// calls it gets and answers them.
class FakeFileManager final : public QDBusVirtualObject {
public:
    // Opens a named connection of its own, apart from the program's usual session connection, so
    // the fake is a separate peer on the bus.
    FakeFileManager() : bus_(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                           QStringLiteral("fake-file-manager")))
    {
        // Each step needs the one before it, and && stops at the first failure. registered() is
        // then false and the tests that need the fake skip themselves.
        registered_ = bus_.isConnected() && bus_.registerService(QStringLiteral("org.freedesktop.FileManager1")) &&
                      bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this);
    }
    ~FakeFileManager() override
    {
        // Gives the name back at the end of each test; otherwise the tests without a file manager
        // would still find this one.
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        bus_.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    }
    bool registered() const { return registered_; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls << message.member() + u' ' + message.arguments().value(0).toStringList().join(u',');
        // An empty reply tells the caller that the call succeeded. Returning true then marks the
        // message as handled, so that Qt does not answer it with an error.
        connection.send(message.createReply());
        return true;
    }

    QStringList calls;

private:
    QDBusConnection bus_;
    bool registered_ = false;
};

class ShellCommandsTest : public ::testing::Test {
protected:
    ShellCommandsTest()
    {
        SearchFolderForReal(frame.search(), tree.root());
        // "same" and "else" are both four bytes long, so contents and not size split the files
        // into two groups of two.
        for (const char* name : {"a/one", "b/two"})
            tree.file(name, "same");
        for (const char* name : {"c/x", "d/y"})
            tree.file(name, "else");
        frame.show();
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        frame.view()->setFocus();
        // Comes after the files are written, since the rows are what this search finds.
        frame.action(CommandId::Search)->trigger();
    }

    // Rows 2 and 3 selected, the focus on `focus`.
    void SelectWithFocus(int focus)
    {
        // Selection and focus are set apart: select() leaves the current index alone, and NoUpdate
        // moves the current index without touching the selection. This is how focus 0 can lie
        // outside the selected rows 2 and 3.
        QItemSelectionModel* selection = frame.view()->selectionModel();
        selection->select(QItemSelection(model().index(2, 0), model().index(3, 4)), QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(model().index(focus, 0), QItemSelectionModel::NoUpdate);
    }
    const ResultsModel& model() const { return frame.doc().results(); }
    // Goes through the decoded name, so it fits names that are valid UTF-8. The tests on raw bytes
    // compare with BytesOf instead.
    QUrl UrlOf(int row) const { return QUrl::fromLocalFile(QFile::decodeName(model().rows().record(row).path())); }
    ShellCommands& shell() const { return frame.findChild<ResultCommands*>()->shell(); }
    bool RunAndSettle(int id)
    {
        // The spy is set up before the trigger because the command may settle during it. The count
        // is looked at first, as wait() would wait for a further signal. The limit lies 2000 ms
        // beyond the call timeout, so a call that gets no answer can still settle in time.
        QSignalSpy settled(&shell(), &ShellCommands::settled);
        frame.action(id)->trigger();
        return settled.count() > 0 || settled.wait(ShellCommands::kCallTimeout + 2000);
    }

    // Members are built in this order and destroyed in reverse: profile, tree and desktop are
    // there before the window is made and outlive it.
    TempProfile profile;
    TempTree tree;
    ScriptedDesktop desktop;
    CMainFrame frame;
};

TEST_F(ShellCommandsTest, OpenTakesTheFocusedRowAndReportsWhatCouldNotBeOpened)
{
    ASSERT_EQ(model().rowCount(), 4);
    SelectWithFocus(3);
    // Two rows are selected, yet one file is opened: Open goes by the focus and not by the
    // selection.
    frame.action(CommandId::Open)->trigger();
    SelectWithFocus(0); // focus on a row outside the selection
    QTest::keyClick(frame.view(), Qt::Key_Return);
    ASSERT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(desktop.opened[0], UrlOf(3));
    EXPECT_EQ(desktop.opened[1], UrlOf(0));

    // No focused row: nothing, even with rows selected.
    frame.view()->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    frame.action(CommandId::Open)->trigger();
    EXPECT_EQ(desktop.opened.size(), 2u);

    desktop.openSucceeds = false;
    SelectWithFocus(2);
    frame.action(CommandId::Open)->trigger();
    EXPECT_EQ(frame.MessageText(), "No program could open " + UrlOf(2).toLocalFile());
}

TEST_F(ShellCommandsTest, ExploreAndPropertiesAskTheFileManager)
{
    FakeFileManager fileManager;
    if (!fileManager.registered())
        GTEST_SKIP() << "no private session bus (dbus-daemon missing)";
    SelectWithFocus(2);
    ASSERT_TRUE(RunAndSettle(CommandId::Explore));
    ASSERT_TRUE(RunAndSettle(CommandId::Properties));
    EXPECT_EQ(fileManager.calls, (QStringList{"ShowItems " + UrlOf(2).toString(),
                                              "ShowItemProperties " + UrlOf(2).toString()}));
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(frame.findChild<PropertiesDialog*>(), nullptr);
}

TEST_F(ShellCommandsTest, WithoutAFileManagerExploreOpensTheFolderAndPropertiesShowOurDialog)
{
    SelectWithFocus(2);
    ASSERT_TRUE(RunAndSettle(CommandId::Explore));
    ASSERT_EQ(desktop.opened.size(), 1u);
    // Row 2 is the file "c/x", so the folder opened in its place is "c".
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QFile::decodeName(tree.path("c"))));

    ASSERT_TRUE(RunAndSettle(CommandId::Properties));
    auto* dialog = frame.findChild<PropertiesDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Value("Path"), UrlOf(2).toLocalFile());
    EXPECT_EQ(dialog->Value("Size"), "4 bytes (4 bytes)");
    EXPECT_EQ(dialog->Value("Permissions"), "rw-r--r--");
    // The dialog shows the checksum in lower-case hex without leading zeros, as QString::number
    // gives it.
    EXPECT_EQ(dialog->Value("CRC"), QString::number(model().rows().record(2).crc(), 16));
    dialog->close();

    desktop.openSucceeds = false;
    // Now both ways fail, the file manager and the opening of the folder. The message names the
    // folder, not the file.
    ASSERT_TRUE(RunAndSettle(CommandId::Explore));
    EXPECT_EQ(frame.MessageText(), "No file manager could show " + QFile::decodeName(tree.path("c")));
}

// A folder whose name is not UTF-8 beside the folder its decoded name would be: every command must
// name the first by its bytes.
class ShellCommandsOnBytesTest : public ShellCommandsTest {
protected:
    ShellCommandsOnBytesTest()
    {
        // The lone byte FC is not valid UTF-8 and decodes to U+FFFD, whose own UTF-8 form is EF BF
        // BD, the name of the second folder. A path taken through a QString and back would
        // therefore land on the twin, which really exists. Equal contents put both files in the
        // results.
        tree.file("M\xfcnchen/<b>bold.txt", "odd");
        tree.file("M\xef\xbf\xbdnchen/twin.txt", "odd");
        // The base fixture searched before these two files existed, so a second search is needed
        // to list them.
        frame.action(CommandId::Search)->trigger();
    }
    void FocusOn(const QByteArray& path)
    {
        for (int row = 0; row < model().rowCount(); ++row) {
            if (model().rows().record(row).path() == path)
                frame.view()->selectionModel()->setCurrentIndex(model().index(row, 0),
                                                                QItemSelectionModel::ClearAndSelect);
        }
        // Catches a path that is not among the rows: the loop would then have left the focus where
        // it was.
        ASSERT_EQ(frame.view()->FocusedRecord()->path(), path);
    }
    // The bytes a URL names, as a file manager reads them.
    static QByteArray BytesOf(const QUrl& url)
    {
        EXPECT_EQ(url.scheme(), "file");
        EXPECT_TRUE(url.host().isEmpty());
        // The fully encoded path is plain ASCII, so toLatin1 loses nothing, and decoding the
        // percent signs gives the raw bytes: "%FC" becomes the byte FC, with no step through
        // Unicode.
        return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    }

    // Initialised after the base fixture, so the tree is already there to give the paths.
    const QByteArray file = tree.path("M\xfcnchen/<b>bold.txt");
    const QByteArray folder = tree.path("M\xfcnchen");
};

TEST_F(ShellCommandsOnBytesTest, OpenAndExploreNameTheFileByItsBytes)
{
    FocusOn(file);
    frame.action(CommandId::Open)->trigger();
    ASSERT_TRUE(RunAndSettle(CommandId::Explore)); // no file manager: the folder is opened
    ASSERT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(BytesOf(desktop.opened[0]), file);
    EXPECT_EQ(BytesOf(desktop.opened[1]), folder);

    desktop.openSucceeds = false;
    frame.action(CommandId::Open)->trigger();
    // In text for the user the bad byte appears as the four characters \xFC, which keeps this name
    // apart from its twin.
    EXPECT_EQ(frame.MessageText(),
              "No program could open " + QFile::decodeName(tree.root()) + "M\\xFCnchen/<b>bold.txt");
}

TEST_F(ShellCommandsOnBytesTest, TheFileManagerGetsTheUrlOfTheBytes)
{
    FakeFileManager fileManager;
    if (!fileManager.registered())
        GTEST_SKIP() << "no private session bus (dbus-daemon missing)";
    FocusOn(file);
    ASSERT_TRUE(RunAndSettle(CommandId::Explore));
    ASSERT_TRUE(RunAndSettle(CommandId::Properties));
    ASSERT_EQ(fileManager.calls.size(), 2);
    // Takes all that follows the first space, which is the URL. Strict parsing turns a badly
    // encoded URL into an invalid one instead of repairing it, so such a URL fails the comparison.
    for (const QString& call : fileManager.calls)
        EXPECT_EQ(BytesOf(QUrl(call.section(u' ', 1), QUrl::StrictMode)), file) << call.toStdString();
}

TEST_F(ShellCommandsOnBytesTest, OurPropertiesShowTheEscapedNameAsPlainText)
{
    ::chmod(tree.path("M\xef\xbf\xbdnchen/twin.txt").constData(), 0600);
    FocusOn(file);
    ASSERT_TRUE(RunAndSettle(CommandId::Properties));
    auto* dialog = frame.findChild<PropertiesDialog*>();
    ASSERT_NE(dialog, nullptr);
    const QString shown = QFile::decodeName(tree.root()) + "M\\xFCnchen/<b>bold.txt";
    EXPECT_EQ(dialog->Value("Path"), shown);
    // The twin was given mode 0600 and would show "rw-------", so this value proves that the right
    // file was looked up.
    EXPECT_EQ(dialog->Value("Permissions"), "rw-r--r--");
    // What the user sees and can select is the name, not markup made of it.
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("Path"));
    ASSERT_NE(label, nullptr);
    // Selects as many characters as the name has. If the label took "<b>" for markup, those three
    // characters would be gone from its text and the selection would not match.
    label->setSelection(0, int(shown.size()));
    EXPECT_EQ(label->selectedText(), shown);
    dialog->close();
}

} // namespace
} // namespace gemmary
