#include "view/WidestText.h"

#include <QChar>

namespace gemmary {

ByteAdvances::ByteAdvances(const QFontMetrics& metrics)
{
    int widest = 0;
    for (int b = 0; b < 0x80; ++b) {
        table_[b] = metrics.horizontalAdvance(QChar(b));
        widest = std::max(widest, table_[b]);
    }
    const int replacement = metrics.horizontalAdvance(QChar(QChar::ReplacementCharacter));
    for (int b = 0x80; b < 0xC0; ++b)
        table_[b] = replacement;
    for (int b = 0xC0; b < 0x100; ++b)
        table_[b] = std::max(2 * widest, replacement);
}

int WidestText(int count, const std::function<int(int)>& estimate, const std::function<int(int)>& exact, int slack,
               int maxExact)
{
    if (count <= 0)
        return 0;
    struct Entry {
        int estimate;
        int index;
    };
    std::vector<Entry> entries;
    entries.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        entries.push_back({estimate(i), i});
    const auto wider = [](const Entry& a, const Entry& b) { return a.estimate > b.estimate; };

    int best = 0;
    int measured = 0;
    auto begin = entries.begin();
    const std::size_t batch = 256;
    while (begin != entries.end()) {
        const auto end = begin + std::ptrdiff_t(std::min<std::size_t>(batch, std::size_t(entries.end() - begin)));
        std::nth_element(begin, end - 1, entries.end(), wider);
        std::sort(begin, end, wider);
        for (auto it = begin; it != end; ++it) {
            if (it->estimate + slack < best)
                return best; // nothing left can be wider
            if (measured == maxExact)
                return std::max(best, it->estimate);
            best = std::max(best, exact(it->index));
            ++measured;
        }
        begin = end;
    }
    return best;
}

} // namespace gemmary
