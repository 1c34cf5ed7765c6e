#pragma once
// File > Save As: every row of the results list into a comma-separated file the user names.

#include <QLocale>

class QWidget;

namespace gemmary {

class ResultRows;
struct SearchSettings;

// Asks for the file (starting from `settings.lastSaveFile`, which then keeps the choice) and
// writes the rows; a file that cannot be written is named in a message. Returns whether the file
// was written.
bool RunSaveAs(QWidget* parent, const ResultRows& rows, const QLocale& locale, SearchSettings& settings);

} // namespace gemmary
