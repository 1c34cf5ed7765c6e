#pragma once
// The widest of many texts without measuring them all: every text gets a cheap estimate that is
// never below its real width (a per-byte advance table), and only the texts whose estimate could
// still beat the widest measured so far are measured exactly.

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
        return int((sum + kUnit - 1) / kUnit);
    }

private:
    // Advances are fractional: summing whole pixels would come out short by up to half a pixel
    // per character.
    static constexpr int kUnit = 64;
    std::array<qint32, 256> table_{};
};

// The largest exact(i) over i in [0, count): estimate(i) must be >= exact(i) - slack. Measures
// exactly at most `maxExact` texts; beyond that the largest remaining estimate stands in.
int WidestText(int count, const std::function<int(int)>& estimate, const std::function<int(int)>& exact,
               int slack = 2, int maxExact = 1024);

} // namespace gemmary
