#include "results/PrintLayout.h"

#include <algorithm>

namespace gemmary {

std::vector<TabbedPiece> PlaceTabbed(QStringView line, int startX, const std::array<int, 4>& stops,
                                     const MeasureText& measure, int* end)
{
    std::vector<TabbedPiece> pieces;
    int x = startX;
    qsizetype from = 0;
    while (true) {
        const qsizetype tab = line.indexOf(u'\t', from);
        const QStringView piece = line.mid(from, (tab < 0 ? line.size() : tab) - from);
        if (!piece.isEmpty()) {
            pieces.push_back({x, piece});
            x += measure(piece);
        }
        if (tab < 0)
            break;
        const auto stop = std::find_if(stops.begin(), stops.end(), [x](int s) { return s > x; });
        x = stop != stops.end() ? *stop : x + measure(u" ");
        from = tab + 1;
    }
    if (end)
        *end = x;
    return pieces;
}

int TabbedWidth(QStringView line, const std::array<int, 4>& stops, const MeasureText& measure)
{
    int end = 0;
    PlaceTabbed(line, 0, stops, measure, &end);
    return end;
}

PrintPages LayoutPrint(QStringView text, const PageMetrics& metrics, const MeasureText& measure)
{
    const int perPage = metrics.linesPerPage();
    const int fitWidth = metrics.width - kPrintLeftMargin;
    const std::array<int, 4> stops = metrics.tabStops();
    PrintPages pages;
    int i = perPage; // forces the first page at the first line
    const auto put = [&](QStringView line) {
        if (i >= perPage) {
            pages.emplace_back();
            i = 0;
        }
        pages.back().push_back(line.toString());
        ++i;
    };

    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype next = text.indexOf(u'\n', from);
        if (next < 0)
            next = text.size();
        QStringView line = text.mid(from, next - from);
        if (line.endsWith(u'\r'))
            line.chop(1);
        from = next + 1;

        while (line.size() > 1 && TabbedWidth(line, stops, measure) > fitWidth) {
            // Too wide: the longest head that stays short of the right edge, one character at a
            // time. At least one character goes on each line, so that a page narrower than one
            // character still comes to an end.
            qsizetype keep = line.size() - 1;
            while (keep > 1 && TabbedWidth(line.left(keep), stops, measure) >= fitWidth)
                --keep;
            put(line.left(keep));
            line = line.mid(keep);
        }
        put(line);
    }
    return pages;
}

} // namespace gemmary
