#pragma once
// File > Print: the rows as plain lines on the printer the user picks, through a temporary file
// "DTP..." that is deleted afterwards, whatever happened.

#include "results/PrintLayout.h"

#include <QLocale>
#include <QPageLayout>

class QFont;
class QPrinter;
class QWidget;

namespace gemmary {

class ResultRows;

// Shows the print dialog and prints every row. Cancel prints nothing and writes nothing.
// `page` is the paper and orientation chosen in File > Print Setup; an invalid one leaves the
// printer's own.
void RunPrint(QWidget* parent, const ResultRows& rows, const QLocale& locale, const QPageLayout& page = {});

// Prints the text file at `path` (lines of tab-separated cells) on `printer`, the document named
// after the file's path. A file that cannot be read is named in a message; a printer that cannot
// start prints nothing, silently. Returns whether a document was printed.
bool PrintTextFile(QWidget* parent, const QString& path, QPrinter& printer);

// The font the rows are printed in, and the page metrics it gives on `printer`.
QFont PrintFont();
PageMetrics PrinterMetrics(QPrinter& printer, const QFont& font);

} // namespace gemmary
