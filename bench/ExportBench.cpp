// Save As of a million rows: the CSV text of every row, and the text written through a temporary
// file renamed over the target. The rows are 500,000 groups of two with typical paths.

#include "results/ExportFile.h"
#include "results/ResultRows.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

using namespace gemmary;

// Both files of a group are made with the same size and seed, so they agree in time and checksums
// and differ only in folder.
FileRecord Record(const QByteArray& folder, const QByteArray& name, qint64 size, quint32 seed)
{
    ListingEntry entry;
    entry.name = name;
    entry.size = FileSize{size};
    const QDateTime t(QDate(2024, 3, 1), QTime(9, 30, 0), QTimeZone::utc());
    // The seed is added as seconds: 90 gives 09:31:30 UTC.
    entry.writeTime = FileTime::fromUnix(t.toSecsSinceEpoch() + seed, 0);
    FileRecord record(entry, folder);
    ContentDigest digest;
    // The product wraps modulo 2^32. As the multiplier is odd, different seeds still give
    // different values, so no two groups share a CRC.
    digest.crc = seed * 2654435761u;
    digest.checksum = seed * 40503u;
    record.SetChecksums(ReadResult::Ok, digest);
    return record;
}

const ResultRows& MillionRows()
{
    // Built once and shared by both benchmarks, before their timed loops start.
    static const ResultRows rows = [] {
        SearchResult result;
        constexpr int kGroups = 500'000;
        result.groups.resize(kGroups);
        for (int g = 0; g < kGroups; ++g) {
            const QByteArray name = "IMG_" + QByteArray::number(g) + ".jpg";
            // Sizes fall from 4,000,000 to 3,500,001, so they stay positive and each group has its
            // own.
            const qint64 size = 4'000'000 - g;
            result.groups[g].files.push_back(
                Record("/home/anna/Pictures/2024/holiday/", name, size, quint32(g)));
            result.groups[g].files.push_back(
                Record("/media/anna/backup/Pictures/2024/holiday/", name, size, quint32(g)));
        }
        ResultRows out;
        out.Assign(std::move(result));
        return out;
    }();
    return rows;
}

void BM_CsvText(benchmark::State& state)
{
    const ResultRows& rows = MillionRows();
    const QLocale locale = QLocale::system();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray text = RowsText(rows, locale, kCsvRows);
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["rows"] = rows.count();
    // The size of one text, not a rate: `bytes` is overwritten in each pass, and the rows and
    // locale stay the same.
    state.counters["MiB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_CsvText)->Unit(benchmark::kMillisecond);

void BM_SaveAs(benchmark::State& state)
{
    const ResultRows& rows = MillionRows();
    const QLocale locale = QLocale::system();
    // Every pass writes the same path, so from the second one on the save replaces an existing
    // file.
    const QString path = QDir::tempPath() + QStringLiteral("/gemmary-export-bench.csv");
    for (auto _ : state) {
        if (WriteRowsFile(path, rows, locale) != FileError::None)
            state.SkipWithError("the file could not be written");
    }
    // Removed after the loop, so the removal is not timed.
    QFile::remove(path);
    state.counters["rows"] = rows.count();
}
BENCHMARK(BM_SaveAs)->Unit(benchmark::kMillisecond);

} // namespace
