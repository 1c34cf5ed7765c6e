#pragma once
// How the results are laid out on paper: plain lines at a fixed left margin, four tab stops taken
// from the page width, lines too wide for the page broken between characters, and a fixed number
// of lines per page. No headings, no page numbers. Window-free: the printer's font is asked
// through the measuring function.

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace gemmary {

inline constexpr int kPrintLeftMargin = 50;

// In printer units.
struct PageMetrics {
    int width = 0;      // printable width W
    int height = 0;     // printable height H
    int lineHeight = 0; // font height plus its leading, h

    // H / h - 1: line i of a page (from 1) has its top at i * h, which leaves the first line empty.
    int linesPerPage() const { return lineHeight > 0 ? std::max(1, height / lineHeight - 1) : 1; }
    // W/4, 2W/5, 3W/5 and W, from the page's left edge.
    std::array<int, 4> tabStops() const { return {width / 4, 2 * width / 5, 3 * width / 5, width}; }
};

// One stretch of a line between tabs, and where it starts.
struct TabbedPiece {
    int x = 0;
    QStringView text;
};

// The width of a text without tabs.
using MeasureText = std::function<int(QStringView)>;

// Cuts `line` at its tabs and places the pieces from `startX`: a tab moves on to the first stop
// right of where it is (past the last stop, by the width of a space). `end` receives the
// line's right edge.
std::vector<TabbedPiece> PlaceTabbed(QStringView line, int startX, const std::array<int, 4>& stops,
                                     const MeasureText& measure, int* end = nullptr);

// The width of `line` with its tabs expanded from its own start.
int TabbedWidth(QStringView line, const std::array<int, 4>& stops, const MeasureText& measure);

// The printed lines of each page, top to bottom; line i (from 0) is drawn at x = kPrintLeftMargin,
// top (i + 1) * h. A page is started only for a line to put on it, so a text of exactly N lines
// fills one page. `text` is the print file: lines ended by "\r\n" (or "\n").
using PrintPages = std::vector<std::vector<QString>>;
PrintPages LayoutPrint(QStringView text, const PageMetrics& metrics, const MeasureText& measure);

} // namespace gemmary
