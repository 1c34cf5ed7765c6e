/*
 * Finds the widest text by measuring few of them. ByteAdvances supplies cheap per-byte widths for
 * estimates, and WidestText uses such estimates to rule out texts before calling the costly exact
 * measurement.
 */
#include "view/WidestText.h"

#include <QChar>

#include <cmath>

namespace gemmary {

ByteAdvances::ByteAdvances(const QFont& font)
{
    const QFontMetricsF exact(font);
    const auto units = [&](QChar c) { return qint64(std::ceil(exact.horizontalAdvance(c) * kUnit)); };
    qint64 widest = 0;
    // Rounded up to 1/64 pixel: an advance of 7.3 becomes 468 units, so a sum never loses a
    // fraction.
    for (int b = 0; b < 0x80; ++b) {
        table_[b] = units(QChar(b));
        widest = std::max(widest, table_[b]);
    }
    const qint64 replacement = units(QChar(QChar::ReplacementCharacter));
    for (int b = 0x80; b < 0xC0; ++b)
        table_[b] = replacement;
    for (int b = 0xC0; b < 0x100; ++b)
        table_[b] = std::max(2 * widest, replacement);
    // Done last, so that the flag does not get into widest and from there into the lead bytes.
    for (int b = 0; b < 0x100; ++b) {
        if (b < 0x20 || b >= 0x7F || b == '\\')
            table_[b] += kMayEscape;
    }
}

int WidestText(int count, const std::function<int(int)>& estimate, const std::function<int(int)>& exact, int slack,
               int maxExact)
{
    if (count <= 0)
        return 0;
    std::vector<int> estimates(std::size_t(count), 0);
    int top = 0;
    for (int i = 0; i < count; ++i) {
        estimates[std::size_t(i)] = estimate(i);
        top = std::max(top, estimates[std::size_t(i)]);
    }
    // A first exact width from a text of the largest estimate: usually all but a few texts then
    // fall below it.
    int best = 0;
    // Ties for the largest estimate are measured up to eight times; these count towards maxExact.
    int measured = 0;
    for (int i = 0; i < count && measured < 8; ++i) {
        if (estimates[std::size_t(i)] == top) {
            best = std::max(best, exact(i));
            ++measured;
        }
    }
    struct Entry {
        int estimate;
        int index;
    };
    std::vector<Entry> candidates;
    for (int i = 0; i < count; ++i)
        if (estimates[std::size_t(i)] + slack >= best)
            candidates.push_back({estimates[std::size_t(i)], i});
    // Only the first maxExact can be measured: order those, not all of them.
    const auto sorted = candidates.begin() + std::ptrdiff_t(std::min<std::size_t>(candidates.size(), std::size_t(maxExact) + 1));
    // One entry more than maxExact is kept, so the loop below still has an estimate to return when
    // the budget runs out.
    std::partial_sort(candidates.begin(), sorted, candidates.end(),
                      [](const Entry& a, const Entry& b) { return a.estimate > b.estimate; });
    candidates.erase(sorted, candidates.end());
    for (const Entry& c : candidates) {
        // With best 100 and slack 2, an estimate of 97 means at most 99, and the rest are no
        // larger.
        if (c.estimate + slack < best)
            break; // nothing left can be wider
        // Sorted downwards, so this estimate bounds all texts not yet reached; the result may be
        // too wide, but not too narrow.
        if (measured >= maxExact)
            return std::max(best, c.estimate);
        best = std::max(best, exact(c.index));
        ++measured;
    }
    return best;
}

} // namespace gemmary
