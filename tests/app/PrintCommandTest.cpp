// File > Print to a PDF file, read back with pdftotext and pdfinfo.

#include "app/AppTestSupport.h"
#include "app/CommandTable.h"
#include "app/PrintCommand.h"
#include "support/ScriptedPrompts.h"
#include "support/TempTree.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace gemmary {
namespace {

using namespace test;

// Waits up to 30 seconds and returns standard output only. A program that cannot start or overruns
// is recorded as a failure here, yet the test goes on with whatever text was read, so callers must
// cope with an empty string.
QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PrintCommandTest : public ::testing::Test {
protected:
    PrintCommandTest()
    {
        // The old value is kept for the destructor, because the environment belongs to the whole
        // process and would leak into later tests. The members, the frame among them, are already
        // constructed when this body runs, so only work done from here on sees the redirected
        // folder.
        oldTemp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tree.path("tmp")));
        tree.folder("tmp");
        SearchFolderForReal(frame.search(), tree.root() + "in");
    }
    ~PrintCommandTest() override { qputenv("TMPDIR", oldTemp_); }

    static void ToPdf(QPrinter& printer, const QString& path)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
    }
    void PrintTo(const QString& pdf)
    {
        // The lambda copies the path because it stays in prompts after this method returns and
        // answers later prints in the same test too. Returning true stands for the user accepting
        // the print window.
        prompts.printer = [pdf](QPrinter& printer) {
            ToPdf(printer, pdf);
            return true;
        };
        frame.action(CommandId::Print)->trigger();
    }
    QString Pdf() const { return QFile::decodeName(tree.path("out.pdf")); }
    QStringList TempFiles() const { return QDir(QFile::decodeName(tree.path("tmp"))).entryList(QDir::Files); }
    // Output without a "Pages:" line gives an empty capture, which toInt() turns into 0, so an
    // unreadable PDF fails the comparison instead of passing as one page.
    static int Pages(const QString& pdf)
    {
        const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
        return pages.match(Output(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
    }
    static QStringList Lines(const QString& pdf)
    {
        // With "-" as the output name, pdftotext writes to standard output, where Output() picks
        // it up; -layout keeps the text of one printed line together.
        QStringList lines = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                .split(u'\n');
        // Trimming also takes off the form feed that pdftotext writes after each page, which would
        // otherwise cling to the first line of the next page and break exact comparisons.
        for (QString& line : lines)
            line = line.trimmed();
        lines.removeAll(QString());
        lines.removeAll(QStringLiteral("\f"));
        return lines;
    }
    // A text file of `lines` lines, printed through the command's own path (only the pages of
    // `ranges` when there are any, as the print window gives them).
    int PrintLines(const QStringList& lines, const QString& pdf, const QPageRanges& ranges = {})
    {
        // The last line gets its line end as well, so a list of n lines makes a file with exactly
        // n terminated lines.
        const QString path = QFile::decodeName(tree.file("lines.txt", lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n"));
        QPrinter printer;
        ToPdf(printer, pdf);
        printer.setPageRanges(ranges);
        EXPECT_TRUE(PrintTextFile(nullptr, path, printer));
        // Measured on the printer that has just been used, so the count belongs to the same A4
        // page and print font as the PDF.
        return PrinterMetrics(printer, PrintFont()).linesPerPage();
    }

    // Members are destroyed in reverse order, so the frame goes first, while the prompts, the tree
    // and the profile still exist.
    TempProfile profile;
    TempTree tree;
    ScriptedPrompts prompts;
    CMainFrame frame;
    QByteArray oldTemp_;
};

TEST_F(PrintCommandTest, EveryRowPrintsInOrderOnOnePageNamedAfterTheTemporaryFile)
{
    // Two pairs of equal files give four rows, few enough for a single page.
    tree.file("in/a1", QByteArray(3000, 'a'));
    tree.file("in/a2", QByteArray(3000, 'a'));
    tree.file("in/b1", "bbbbbbbb");
    tree.file("in/b2", "bbbbbbbb");
    frame.action(CommandId::Search)->trigger();
    ASSERT_EQ(frame.doc().results().rowCount(), 4);
    PrintTo(Pdf());

    EXPECT_EQ(prompts.printDialogs, 1);
    EXPECT_EQ(Pages(Pdf()), 1);
    // Every cell in row order, each row from the start of a line; where the lines break follows
    // the page's tab stops, which the layout's own tests pin down.
    const ResultsModel& model = frame.doc().results();
    const QStringList lines = Lines(Pdf());
    QString cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (const Column column : kColumns)
            cells += model.CellText(row, column);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const QString& line) { return line.startsWith(model.CellText(row, Column::FileName)); }))
            << row;
    }
    // Column padding in the extracted text varies with the layout, so spaces are removed from both
    // sides. The comparison then proves that no cell is lost, repeated or out of order, wherever
    // lines break.
    cells.remove(u' ');
    QString printed = lines.join(QString());
    printed.remove(u' ');
    EXPECT_EQ(printed, cells);
    // The document is named after the temporary file, which is gone.
    const QString info = Output(QStringLiteral("pdfinfo"), {Pdf()});
    const QRegularExpression title(QStringLiteral("Title:\\s+(\\S+)"));
    EXPECT_TRUE(title.match(info).captured(1).startsWith(QFile::decodeName(tree.path("tmp/DTP")))) << info.toStdString();
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(PrintCommandTest, HostileNamesPrintOnOneLineEachWithVisibleEscapes)
{
    // The names hold a line feed, a byte that is not valid UTF-8, and U+202E, which reverses the
    // display order of the text after it. The literals are split after \xff and \xae because the
    // following "b" and "f" are hex digits and would be read as part of the escape.
    tree.file("in/new\nline.txt", "same");
    tree.file("in/bad\xff" "byte.txt", "same");
    tree.file("in/invoice\xe2\x80\xae" "fdp.exe", "same");
    frame.action(CommandId::Search)->trigger();
    ASSERT_EQ(frame.doc().results().rowCount(), 3);
    PrintTo(Pdf());

    const QStringList lines = Lines(Pdf());
    const QString in = QFile::decodeName(tree.path("in/"));
    for (const char* shown : {"new\\nline.txt", "bad\\xFFbyte.txt", "invoice\\u202Efdp.exe"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const QString& line) { return line.startsWith(in + QLatin1String(shown)); }))
            << shown << "\n" << lines.join(u'\n').toStdString();
    }
    // No line of its own for the rest of a name.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const QString& line) { return line.startsWith(QLatin1String("line.txt")); }));
}

TEST_F(PrintCommandTest, ExactlyNLinesFillOnePageAndOneMoreMakesTwo)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i + 1);
    // The 200 lines must exceed one page, or the later mid(0, n + 1) would have no extra line to
    // offer.
    const int n = PrintLines(lines, Pdf()); // learns N for this page and font
    ASSERT_GT(n, 20);
    // Guards the boundary: the line end after line n must not open an empty second page.
    PrintLines(lines.mid(0, n), Pdf());
    EXPECT_EQ(Pages(Pdf()), 1);
    EXPECT_EQ(Lines(Pdf()), lines.mid(0, n));
    PrintLines(lines.mid(0, n + 1), Pdf());
    EXPECT_EQ(Pages(Pdf()), 2);
    EXPECT_EQ(Lines(Pdf()), lines.mid(0, n + 1));
}

// The print window lets the user choose pages: only those are printed.
TEST_F(PrintCommandTest, OnlyThePagesChosenInThePrintWindowArePrinted)
{
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("line %1").arg(i + 1);
    const int n = PrintLines(lines, Pdf());
    ASSERT_GT(n, 20);
    QPageRanges second;
    second.addPage(2);
    PrintLines(lines.mid(0, 3 * n), Pdf(), second);
    EXPECT_EQ(Pages(Pdf()), 1);
    EXPECT_EQ(Lines(Pdf()), lines.mid(n, n));
}

// File > Print Setup's paper and orientation are what Print uses, until the program closes.
TEST_F(PrintCommandTest, PrintUsesThePageChosenInPrintSetup)
{
    tree.file("in/a1", "same");
    tree.file("in/a2", "same");
    SearchFolderForReal(frame.search(), tree.root() + "in");
    frame.action(CommandId::Search)->trigger();
    ASSERT_TRUE(frame.action(CommandId::PrintSetup)->isEnabled());
    prompts.pageSetup = [](QPrinter& printer) {
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    frame.action(CommandId::PrintSetup)->trigger();
    const QString pdf = Pdf();
    // PrintTo() is not used here because ToPdf() sets A4 and would overwrite the page chosen in
    // the setup.
    prompts.printer = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    frame.action(CommandId::Print)->trigger();
    // A5 across: 595 x 420 points.
    const QString info = Output(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch match = size.match(info);
    ASSERT_TRUE(match.hasMatch()) << info.toStdString();
    EXPECT_NEAR(match.captured(1).toDouble(), 595.0, 1.5);
    // The height settles it: upright A4 is also about 595 points wide, but 842 high.
    EXPECT_NEAR(match.captured(2).toDouble(), 420.0, 1.5);
    // A cancelled setup keeps the choice.
    prompts.pageSetup = {};
    frame.action(CommandId::PrintSetup)->trigger();
    frame.action(CommandId::Print)->trigger();
    EXPECT_NEAR(size.match(Output(QStringLiteral("pdfinfo"), {pdf})).captured(1).toDouble(), 595.0, 1.5);
}

TEST_F(PrintCommandTest, APathWiderThanThePageGoesOnAtTheMarginOnTheNextLine)
{
    // The path has 314 characters and no spaces, so it can only be broken in the middle of a name.
    const QString path = QStringLiteral("/very/long") + QString(300, u'x') + QStringLiteral("/end");
    PrintLines({path + QStringLiteral("\t2024")}, Pdf());
    const QStringList lines = Lines(Pdf());
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(path.startsWith(lines[0]));
    EXPECT_LT(lines[0].size(), path.size());
    // Joining the pieces must give back the path and the cell after the tab, so the break neither
    // drops nor adds a character. The tab shows up at most as spaces, which are removed.
    QString joined = lines.join(QString());
    joined.remove(u' ');
    EXPECT_EQ(joined, path + QStringLiteral("2024"));
}

TEST_F(PrintCommandTest, CancelWritesNothingAndAFailedPrinterStillRemovesTheTemporaryFile)
{
    tree.file("in/a1", "same");
    tree.file("in/a2", "same");
    frame.action(CommandId::Search)->trigger();
    // No printer answer has been scripted in this test yet, so the window counts as cancelled.
    frame.action(CommandId::Print)->trigger(); // the dialog is cancelled
    EXPECT_EQ(prompts.printDialogs, 1);
    EXPECT_TRUE(TempFiles().isEmpty());

    // The print window is accepted this time, but the output folder does not exist, so the printer
    // cannot start.
    PrintTo(QFile::decodeName(tree.path("no/such/folder/out.pdf")));
    EXPECT_EQ(prompts.printDialogs, 2);
    EXPECT_TRUE(TempFiles().isEmpty());
    EXPECT_TRUE(prompts.questions.empty()); // a printer that does not start is not a file error
}

} // namespace
} // namespace gemmary
