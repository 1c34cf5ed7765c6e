#pragma once
// Finding a text in the rows of a list: the row text is the whole row (its cells joined by tabs),
// the scan starts next to the focused row and stops at either end of the list, never wrapping.

#include <QByteArray>
#include <QString>

#include <functional>

namespace gemmary {

struct FindOptions {
    QString text;
    bool matchCase = false;
    bool down = true;
    bool wholeWord = false;
};

// Whether `text` holds `needle` as the options say. Without match case both are lowered; with whole
// word an occurrence counts only between non-word characters (a word character is A-Z, a-z or _).
bool RowTextMatches(QStringView text, QStringView needle, bool wholeWord);

// The row a search finds, or -1. `focused` is the focused row or -1; the scan begins next to it
// (at row 0 going down, at the last row going up, when there is none) and never looks at it.
// `rowText` appends a row's text to its argument.
int FindRow(int rowCount, int focused, const FindOptions& options,
            const std::function<void(int row, QByteArray& out)>& rowText);

} // namespace gemmary
