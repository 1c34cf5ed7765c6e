#pragma once
// The widest of many texts without measuring them all: every text gets a cheap estimate that is
// never below its real width (a per-byte advance table), and only the texts whose estimate could
// still beat the widest measured so far are measured exactly.

#include "base/DisplayPath.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace gemmary {

// Advances per byte of UTF-8 text: ASCII from the font, a lead byte as a wide character, a
// continuation byte as the replacement character (what a stray one shows as).
class ByteAdvances {
public:
    explicit ByteAdvances(const QFont& font);
    // Whole pixels, rounded up.
    int Estimate(const char* bytes, qsizetype count) const
    {
        qint64 sum = 0;
        for (qsizetype i = 0; i < count; ++i)
            sum += table_[static_cast<unsigned char>(bytes[i])];
        return Pixels(sum);
    }
    // The same for a name as DisplayPath shows it: an escape is wider than the bytes it stands
    // for. The bytes that may need one are flagged in the table, so printable ASCII is told apart
    // in the same pass; only other names are looked at again.
    int EstimateShown(QByteArrayView bytes, QByteArray& scratch) const
    {
        qint64 sum = 0;
        for (const char c : bytes)
            sum += table_[static_cast<unsigned char>(c)];
        if (sum < kMayEscape || ShowsAsItself(bytes))
            return Pixels(sum);
        scratch.resize(0);
        AppendDisplayPath(scratch, bytes);
        return Estimate(scratch.constData(), scratch.size());
    }

private:
    // Advances are fractional: summing whole pixels would come out short by up to half a pixel
    // per character.
    static constexpr int kUnit = 64;
    // Added to the advance of a byte that DisplayPath may escape; far above any sum of advances.
    static constexpr qint64 kMayEscape = qint64(1) << 40;
    static int Pixels(qint64 sum) { return int(((sum & (kMayEscape - 1)) + kUnit - 1) / kUnit); }
    std::array<qint64, 256> table_{};
};

// The largest exact(i) over i in [0, count): estimate(i) must be >= exact(i) - slack. Measures
// exactly at most `maxExact` texts; beyond that the largest remaining estimate stands in.
int WidestText(int count, const std::function<int(int)>& estimate, const std::function<int(int)>& exact,
               int slack = 2, int maxExact = 1024);

} // namespace gemmary
