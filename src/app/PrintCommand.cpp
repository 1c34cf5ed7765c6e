/*
 * Prints the rows in two stages: RunPrint writes them as text to a temporary file, and
 * PrintTextFile reads that file back, lays it out in pages and paints them. Both measure with the
 * printer as the device, so widths and heights are in its units and not the screen's. File errors
 * are passed on through errno, which is set to 0 before an operation so that an old value is not
 * reported.
 */
#include "app/PrintCommand.h"

#include "desktop/UserPrompts.h"
#include "engine/text/Texts.h"
#include "results/ExportFile.h"
#include "results/ResultRows.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <cerrno>

namespace gemmary {
namespace {

void ShowFileError(QWidget* parent, FileError error, const QString& path)
{
    UserPrompts::instance().ask(parent, QMessageBox::Warning, Strings::Text(Strings::kAppTitle),
                                FileErrorText(error, path), QMessageBox::Ok, QMessageBox::Ok);
}

// Meaningful just after a failed call that had errno cleared before it; an errno still 0 gives the
// generic error.
FileError LastError() { return errno ? FileErrorFromErrno(errno) : FileError::Generic; }

} // namespace

QFont PrintFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(10);
    return font;
}

// The line height includes the leading, the gap between lines, because the painting loop advances
// by this one number.
PageMetrics PrinterMetrics(QPrinter& printer, const QFont& font)
{
    const QFontMetrics metrics(font, &printer);
    return {printer.width(), printer.height(), metrics.height() + metrics.leading()};
}

void RunPrint(QWidget* parent, const ResultRows& rows, const QLocale& locale, const QPageLayout& page)
{
    QPrinter printer;
    if (page.isValid())
        printer.setPageLayout(page);
    // Asked before the temporary file is created, so that Cancel leaves nothing behind.
    if (!UserPrompts::instance().choosePrinter(parent, printer))
        return;

    // Removed when this scope ends, also when printing fails.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/DTPXXXXXX.tmp"));
    errno = 0;
    if (!file.open()) {
        ShowFileError(parent, LastError(), file.fileTemplate());
        return;
    }
    FileError error = FileError::None;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        const QByteArray text = RowsText(rows, locale, kShownRows);
        errno = 0;
        // Writes are buffered, so a full disk may show up just at the flush; a short write counts
        // as an error too.
        if (file.write(text) != text.size() || !file.flush())
            error = LastError();
        // Closing keeps the file on disk, so PrintTextFile can open it by name; it is removed when
        // `file` goes out of scope.
        file.close();
    }
    // The message, then whatever the file holds is printed.
    if (error != FileError::None)
        ShowFileError(parent, error, file.fileName());
    PrintTextFile(parent, file.fileName(), printer);
}

bool PrintTextFile(QWidget* parent, const QString& path, QPrinter& printer)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        ShowFileError(parent, LastError(), path);
        return false;
    }
    errno = 0;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even on failure, so the error state has to be checked, not the
    // size.
    if (file.error() != QFileDevice::NoError) {
        ShowFileError(parent, LastError(), path);
        return false;
    }
    file.close();

    printer.setDocName(path);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });

    const QFont font = PrintFont();
    // Binds the font to the printer's resolution, so that the painted text is as wide as the
    // layout measured it.
    painter.setFont(QFont(font, &printer));
    const QFontMetrics metrics = painter.fontMetrics();
    const PageMetrics page = PrinterMetrics(printer, font);
    const MeasureText measure = [&metrics](QStringView text) { return metrics.horizontalAdvance(text.toString()); };
    const std::array<int, 4> stops = page.tabStops();

    const PrintPages pages = LayoutPrint(QString::fromUtf8(bytes), page, measure);
    // The print window offers a choice of pages; without one, every page is printed.
    const QPageRanges chosen = printer.pageRanges();
    // newPage() belongs between printed pages. If pages 2 and 4 are chosen, it is called once,
    // before page 4, and no blank sheet comes first.
    bool first = true;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Page ranges count from 1, the index from 0.
        if (!chosen.isEmpty() && !chosen.contains(int(p) + 1))
            continue;
        if (!first)
            printer.newPage();
        first = false;
        int top = page.lineHeight;
        for (const QString& line : pages[p]) {
            // drawText() takes the baseline, so the ascent is added to the line's top. With a line
            // height of 50 and an ascent of 40, the first baselines are at 90 and 140, which
            // leaves one line free above the text.
            for (const TabbedPiece& piece : PlaceTabbed(line, kPrintLeftMargin, stops, measure))
                painter.drawText(piece.x, top + metrics.ascent(), piece.text.toString());
            top += page.lineHeight;
        }
    }
    return painter.end();
}

} // namespace gemmary
