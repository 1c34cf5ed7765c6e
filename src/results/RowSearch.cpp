/*
 * Searches rows one by one for a text, starting beside the focused row. FindRow lowers the needle
 * once if case is ignored, then fetches each row's bytes and compares them directly when both
 * sides are ASCII, or converts the row to a QString for RowTextMatches when they are not. The two
 * matchers must apply the same rule, since the row's content decides which one runs.
 */
#include "results/RowSearch.h"

#include <algorithm>

namespace gemmary {
namespace {

// Digits are not word characters, so a whole-word search for "cat" matches in "cat2".
bool IsWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Has to accept the same characters as IsWordCharacter, or whole-word results would differ between
// ASCII and other rows.
bool IsWordByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// The same rule on bytes, for a row and a text that are both ASCII (the common case: no text to
// convert, and ASCII letters lower the same in every case rule).
bool AsciiMatches(QByteArrayView text, QByteArrayView needle, bool wholeWord)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(needle, from);
        if (at < 0)
            return false;
        if (!wholeWord)
            return true;
        // Whole word "cat" in "concat cat": the hit at 3 follows an 'n' and is refused, the scan
        // resumes at 6, and the hit at 7 has a space before it and the text's end after it.
        const qsizetype end = at + needle.size();
        if ((at == 0 || !IsWordByte(text[at - 1])) && (end >= text.size() || !IsWordByte(text[end])))
            return true;
        // With an empty needle end equals at, so at + 1 is what moves the scan on.
        from = std::max(end, at + 1);
    }
}

void LowerAscii(QByteArray& bytes)
{
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
}

} // namespace

bool RowTextMatches(QStringView text, QStringView needle, bool wholeWord)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(needle, from);
        if (at < 0)
            return false;
        if (!wholeWord)
            return true;
        const qsizetype end = at + needle.size();
        const bool startsWord = at == 0 || !IsWordCharacter(text[at - 1]);
        const bool endsWord = end >= text.size() || !IsWordCharacter(text[end]);
        if (startsWord && endsWord)
            return true;
        // Overlapping occurrences are not tried.
        from = std::max(end, at + 1);
    }
}

int FindRow(int rowCount, int focused, const FindOptions& options,
            const std::function<void(int row, QByteArray& out)>& rowText)
{
    int start = options.down ? focused + 1 : focused - 1;
    // Only an upward search with no focused row (-1 - 1) gives -2. Going up from row 0 gives -1,
    // which ends the loop at once.
    if (start == -2)
        start = rowCount - 1;
    const QString needle = options.matchCase ? options.text : options.text.toLower();
    const int step = options.down ? 1 : -1;
    // Tested after lowering, because the lowered needle is the one compared.
    const bool asciiNeedle = IsAscii(needle.toUtf8());
    const QByteArray needleBytes = asciiNeedle ? needle.toLatin1() : QByteArray();
    QByteArray bytes;
    QString text;
    for (int row = start; row >= 0 && row < rowCount; row += step) {
        // rowText appends, so the previous row's bytes must go first; the buffer is shared by all
        // rows of the scan.
        bytes.clear();
        rowText(row, bytes);
        if (asciiNeedle && IsAscii(bytes)) {
            if (!options.matchCase)
                LowerAscii(bytes);
            if (AsciiMatches(bytes, needleBytes, options.wholeWord))
                return row;
            continue;
        }
        text = QString::fromUtf8(bytes);
        if (!options.matchCase)
            text = std::move(text).toLower();
        if (RowTextMatches(text, needle, options.wholeWord))
            return row;
    }
    return -1;
}

} // namespace gemmary
