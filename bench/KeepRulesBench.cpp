// The keep rules over a million rows: 500,000 groups of two with typical paths, half of them with
// a copy suffix. Linear in the files; the keys of each file are made once, in reused buffers.

#include "results/KeepRules.h"

#include <QDateTime>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

using namespace gemmary;

// Both files of a group get the same seed, so their times are equal and a rule on time finds a
// tie.
FileRecord Record(const QByteArray& folder, const QByteArray& name, quint32 seed)
{
    ListingEntry entry;
    entry.name = name;
    entry.size = FileSize{4'000'000};
    const QDateTime t(QDate(2024, 3, 1), QTime(9, 30, 0), QTimeZone::utc());
    entry.writeTime = FileTime::fromUnix(t.toSecsSinceEpoch() + seed, 0);
    return FileRecord(entry, folder);
}

const std::vector<DuplicateGroup>& MillionRows()
{
    static const std::vector<DuplicateGroup> groups = [] {
        constexpr int kGroups = 500'000;
        std::vector<DuplicateGroup> out(kGroups);
        for (int g = 0; g < kGroups; ++g) {
            const QByteArray name = "IMG_" + QByteArray::number(g);
            // Odd groups pair "IMG_3 (1).jpg" with "IMG_3.jpg"; in even groups both names are the
            // same and only the folders differ.
            out[std::size_t(g)].files.push_back(
                Record("/home/anna/Downloads/", name + (g % 2 ? " (1).jpg" : ".jpg"), quint32(g)));
            out[std::size_t(g)].files.push_back(Record("/home/anna/Pictures/2024/holiday/", name + ".jpg", quint32(g)));
        }
        return out;
    }();
    return groups;
}

void Keep(benchmark::State& state, const char* rules)
{
    const std::vector<DuplicateGroup>& groups = MillionRows();
    // Parsed once, outside the timed loop. The result is dereferenced unchecked, so a rule text
    // added below must be one that Parse accepts.
    const KeepRules keep = *KeepRules::Parse(rules, "/home/anna").rules;
    for (auto _ : state) {
        // Adding up the indexes uses the result of each call, so none can be optimized away.
        std::size_t kept = 0;
        for (const DuplicateGroup& group : groups)
            kept += keep.KeptIndex(group);
        benchmark::DoNotOptimize(kept);
    }
    // Two files per group, so one pass counts as 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * qint64(groups.size()) * 2);
}

BENCHMARK_CAPTURE(Keep, KeepFolder, "in=Pictures")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keep, NoCopySuffix, "no-copy-suffix")->Unit(benchmark::kMillisecond);
// No path lies under /srv/keep and the times in a group are equal, so the first two rules have
// nothing to choose by and the later ones get work.
BENCHMARK_CAPTURE(Keep, FourRules, "in=/srv/keep,newest,no-copy-suffix,shallowest")->Unit(benchmark::kMillisecond);

} // namespace
