// The result commands on a list of a million rows: Select Duplicates, Copy of every row, a Find
// that scans every row without a match, and taking 100,000 deleted rows out of the list.
// Targets: 0.2 s, 1 s, 0.5 s and 1 s.

#include "results/ClipboardText.h"
#include "results/ResultsModel.h"
#include "results/RowRemoval.h"
#include "results/RowSearch.h"
#include "results/RowSelection.h"
#include "results/RowSelectionModel.h"

#include <QItemSelectionModel>
#include <QMimeData>

#include <memory>

#include <benchmark/benchmark.h>

namespace gemmary {
namespace {

constexpr int kRows = 1000000;

// Groups of two and three files in turn (400,000 groups, a million rows), paths as a home folder
// has them, a different modification time per file.
SearchResult MillionRows()
{
    SearchResult result;
    int row = 0;
    for (int g = 0; row < kRows; ++g) {
        DuplicateGroup& group = result.groups.emplace_back();
        const int files = std::min(g % 2 ? 3 : 2, kRows - row);
        for (int f = 0; f < files; ++f, ++row) {
            ListingEntry entry;
            entry.name = "IMG_" + QByteArray::number(row) + ".jpg";
            entry.size = FileSize{4000000 - g};
            entry.writeTime = FileTime::fromUnix(1600000000 + qint64(row) * 37, 0);
            FileRecord record(entry, "/home/user/Pictures/" + QByteArray::number(g % 500) + "/");
            ContentDigest digest;
            digest.crc = quint32(g) * 2654435761u;
            digest.checksum = quint32(g);
            record.SetChecksums(ReadResult::Ok, digest);
            group.files.push_back(std::move(record));
        }
        result.duplicateCount += files - 1;
    }
    return result;
}

ResultsModel& Model()
{
    static ResultsModel* model = [] {
        auto* m = new ResultsModel;
        m->SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        m->SetResult(MillionRows());
        return m;
    }();
    return *model;
}

void SelectDuplicates(benchmark::State& state)
{
    ResultsModel& model = Model();
    RowSelectionModel selection(&model);
    for (auto _ : state) {
        selection.clear();
        selection.SelectRows(DuplicateRows(model.rows()), QItemSelectionModel::ClearAndSelect);
        benchmark::DoNotOptimize(selection.HasSelection());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(SelectDuplicates)->Unit(benchmark::kMillisecond)->Iterations(3);

void CopyAllRows(benchmark::State& state)
{
    ResultsModel& model = Model();
    qsizetype bytes = 0;
    for (auto _ : state) {
        // As the window does it: the text, then what the clipboard takes.
        const std::unique_ptr<QMimeData> data(TextMimeData(CopyText(model.rows(), {}, model.locale())));
        bytes = data->data(QStringLiteral("text/plain")).size();
        benchmark::DoNotOptimize(data.get());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(CopyAllRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void FindWithoutMatch(benchmark::State& state)
{
    ResultsModel& model = Model();
    CellWriter shown(model.locale(), kShownRows);
    const FindOptions options{QStringLiteral("no such text"), state.range(0) != 0, true, false};
    for (auto _ : state) {
        const int found = FindRow(model.rowCount(), -1, options,
                                  [&](int row, QByteArray& out) {
                                      // As the window searches: the path as the list shows it.
                                      model.rows().AppendLines(row, row, shown, out);
                                  });
        if (found != -1)
            state.SkipWithError("found a row");
    }
}
BENCHMARK(FindWithoutMatch)->Arg(0)->Arg(1)->ArgNames({"matchCase"})->Unit(benchmark::kMillisecond)->Iterations(3);

void Remove100000DeletedRows(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ResultsModel model;
        model.SetResult(MillionRows());
        RowSelectionModel selection(&model); // a view's selection follows the removal
        selection.SelectRows(DuplicateRows(model.rows()), QItemSelectionModel::ClearAndSelect);
        // The last file of the first 100,000 groups: scattered over the first quarter million rows.
        std::vector<int> gone;
        for (int row = 0; int(gone.size()) < 100000; ++row)
            if (model.rows().role(row) == GroupRole::Last)
                gone.push_back(row);
        state.ResumeTiming();
        const RowRemoval plan = PlanRowRemoval(model.rows(), gone);
        model.RemoveRows(plan);
        benchmark::DoNotOptimize(model.rowCount());
        state.counters["rowsLeft"] = model.rowCount();
    }
}
BENCHMARK(Remove100000DeletedRows)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace gemmary
