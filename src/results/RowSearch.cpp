#include "results/RowSearch.h"

namespace gemmary {
namespace {

bool IsWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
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
    if (start == -2)
        start = rowCount - 1;
    const QString needle = options.matchCase ? options.text : options.text.toLower();
    const int step = options.down ? 1 : -1;
    QByteArray bytes;
    QString text;
    for (int row = start; row >= 0 && row < rowCount; row += step) {
        bytes.clear();
        rowText(row, bytes);
        text = QString::fromUtf8(bytes);
        if (!options.matchCase)
            text = std::move(text).toLower();
        if (RowTextMatches(text, needle, options.wholeWord))
            return row;
    }
    return -1;
}

} // namespace gemmary
