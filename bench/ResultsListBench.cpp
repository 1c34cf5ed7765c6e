// The results list with a large disk's worth of duplicates: 1,000,000 rows in 333,334 groups.
// Filling the list, fitting its columns, Select All, painting one screen while scrolling, and
// what the rows cost in memory on top of the file records.
#include "app/CGemmaryDoc.h"
#include "app/CGemmaryView.h"
#include "engine/records/FolderText.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

using namespace gemmary;

constexpr int kGroups = 333334;
constexpr int kGroupSize = 3; // 1,000,002 rows

// Folders of 100 files, as a walk keeps them: one shared text per folder.
SearchResult MakeResult()
{
    SearchResult result;
    result.groups.resize(kGroups);
    constexpr int kPerFolder = 100;
    const int files = kGroups * kGroupSize;
    FolderText folder;
    std::vector<quint32> offsets;
    std::vector<quint16> lengths;
    for (int i = 0; i < files; ++i) {
        if (i % kPerFolder == 0) {
            QByteArray names;
            offsets.clear();
            lengths.clear();
            for (int k = 0; k < kPerFolder; ++k) {
                QByteArray name = "IMG_" + QByteArray::number(i + k).rightJustified(7, '0') + ".JPG";
                offsets.push_back(quint32(names.size()));
                lengths.push_back(quint16(name.size()));
                names.append(name).append('\0');
            }
            QByteArray path("/home/someone/Pictures/Camera uploads/");
            path.append(QByteArray::number(2000 + i / 50000)).append("/Trip ").append(QByteArray::number(i / kPerFolder));
            path.append('/');
            folder = FolderText::Make(path, names);
        }
        ListingEntry entry;
        const int group = i % kGroups; // the copies of a group lie in three far-apart folders
        entry.size = FileSize{qint64(kGroups - group) * 1000};
        entry.writeTime = FileTime::fromUnix(1700000000 + i, 0);
        const int k = i % kPerFolder;
        FileRecord record(entry, folder, offsets[std::size_t(k)], lengths[std::size_t(k)]);
        ContentDigest digest;
        digest.crc = quint32(group) * 2654435761u;
        digest.checksum = quint32(group) * 40503u;
        record.SetChecksums(ReadResult::Ok, digest);
        result.groups[std::size_t(group)].files.push_back(std::move(record));
    }
    result.duplicateCount = kGroups * (kGroupSize - 1);
    return result;
}

const SearchResult& Result()
{
    static const SearchResult result = MakeResult();
    return result;
}

struct Window {
    Window() : view(doc)
    {
        view.resize(1280, 800);
        view.show();
        QApplication::processEvents();
    }
    void Fill()
    {
        doc.results().SetResult(Result());
        QApplication::processEvents();
    }
    CGemmaryDoc doc;
    CGemmaryView view;
};

// Bytes the process has in use from malloc, in every arena, small blocks and mapped ones.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_FillList(benchmark::State& state)
{
    Window window;
    for (auto _ : state) {
        state.PauseTiming();
        SearchResult copy = Result();
        window.doc.results().Clear();
        QApplication::processEvents();
        state.ResumeTiming();
        window.doc.results().SetResult(std::move(copy));
        QApplication::processEvents();
    }
    state.counters["rows"] = window.doc.results().rowCount();
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond)->Iterations(3);

// The list's own memory: the heap's growth when a fresh list takes a search whose records
// already exist (rows, the view's per-row bookkeeping).
void BM_RowMemory(benchmark::State& state)
{
    for (auto _ : state) {
        Window window;
        SearchResult copy = Result();
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        window.doc.results().SetResult(std::move(copy));
        window.view.AutoSizeColumns(-1);
        QApplication::processEvents();
        const double rows = window.doc.results().rowCount();
        state.counters["bytes_per_row"] = (double(HeapInUse()) - double(before)) / rows;
        state.counters["row_vector_bytes_per_row"] = double(window.doc.results().rows().rowBytes()) / rows;
    }
}
BENCHMARK(BM_RowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AutoSizeColumns(benchmark::State& state)
{
    Window window;
    window.Fill();
    const int column = int(state.range(0));
    for (auto _ : state)
        window.view.AutoSizeColumns(column);
}
BENCHMARK(BM_AutoSizeColumns)->DenseRange(-1, 4)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SelectAll(benchmark::State& state)
{
    Window window;
    window.Fill();
    for (auto _ : state) {
        window.view.selectAll();
        state.PauseTiming();
        QApplication::processEvents();
        window.view.DeselectAll();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(10);

// Select Duplicates from the window: the selection, and the list painted with it.
void BM_SelectDuplicates(benchmark::State& state)
{
    Window window;
    window.Fill();
    for (auto _ : state) {
        window.view.SelectDuplicates();
        window.view.viewport()->repaint();
        state.PauseTiming();
        window.view.DeselectAll();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectDuplicates)->Unit(benchmark::kMillisecond)->Iterations(3);

// One page down and a full repaint of the list: nothing selected, every row selected, and the
// duplicates selected (a selection of a range per group).
void BM_PaintScreenWhileScrolling(benchmark::State& state)
{
    Window window;
    window.Fill();
    if (state.range(0) == 1)
        window.view.selectAll();
    else if (state.range(0) == 2)
        window.view.SelectDuplicates();
    QScrollBar* bar = window.view.verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + bar->pageStep()) % bar->maximum();
        bar->setValue(value);
        window.view.viewport()->repaint();
    }
}
BENCHMARK(BM_PaintScreenWhileScrolling)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Result();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
