// Delete on real files: every file goes only after the checks against the search and, when on,
// the byte comparison with a copy that stays.
//   Pairs: 10,000 files of 256 KiB in pairs (2.5 GiB); one file of each pair goes, for good or to
//   the trash, with the comparison on and off; PairsCold drops both files of every pair from the
//   page cache first (posix_fadvise), so that the comparison reads from the disk.
//   Small: 100,000 small files go, each with a copy that stays in another folder; files per
//   second for good and to the home trash. Target: >= 20,000 files/s to the trash with the
//   comparison off.
// The trees are made under $GEMMARY_BENCH_DIR (default: the temporary folder); the home trash is
// made there too, so that the trash is on the same disk.

#include "actions/FileDeletion.h"

#include <QByteArray>
#include <QDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace gemmary {
namespace {

QByteArray BenchRoot()
{
    const QByteArray base = qEnvironmentVariableIsSet("GEMMARY_BENCH_DIR") ? qgetenv("GEMMARY_BENCH_DIR")
                                                                          : QDir::tempPath().toLocal8Bit();
    return base + "/gemmary-delete-bench";
}

void Write(const QByteArray& path, const QByteArray& contents)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, contents.constData(), size_t(contents.size())) != contents.size())
        std::abort();
    ::close(fd);
}

DeleteTarget TargetOf(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        std::abort();
    return {path, FileId{quint64(st.st_dev), quint64(st.st_ino)}, FileSize{st.st_size},
            UtcToLocal(FileTime::fromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)),
            FileTime::fromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec), FileId{}};
}

// A tree of pairs: kept/<folder>/<n> stays, going/<folder>/<n> goes, same contents.
struct PairTree {
    QByteArray root;
    int files;
    int perFolder;
    qsizetype size;

    QByteArray Path(const char* side, int n) const
    {
        return root + '/' + side + '/' + QByteArray::number(n / perFolder) + '/' + QByteArray::number(n);
    }
    QByteArray Contents(int n) const
    {
        QByteArray bytes(size, char('a' + n % 26));
        std::memcpy(bytes.data(), &n, std::min(sizeof n, std::size_t(size)));
        return bytes;
    }
    void MakeFolders() const
    {
        for (int f = 0; f * perFolder < files; ++f)
            for (const char* side : {"kept", "going"})
                std::filesystem::create_directories((root + '/' + side + '/' + QByteArray::number(f)).toStdString());
    }
    void Write(const char* side) const
    {
        for (int n = 0; n < files; ++n)
            gemmary::Write(Path(side, n), Contents(n));
    }
    DeletionPlan Plan() const
    {
        DeletionPlan plan;
        for (int n = 0; n < files; ++n) {
            plan.groups.push_back(DeletionGroup{{TargetOf(Path("going", n))}, {TargetOf(Path("kept", n))}});
            plan.rows.push_back(n);
        }
        return plan;
    }
};

// A home of the bench's own, so that the trash is on the bench's disk and never the user's.
void UseBenchHome()
{
    static const bool set = [] {
        const QByteArray home = BenchRoot() + "/home";
        std::filesystem::create_directories((home + "/.local/share").toStdString());
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        return true;
    }();
    (void)set;
}

void EmptyTrash()
{
    std::filesystem::remove_all((BenchRoot() + "/home/.local/share/Trash").toStdString());
}

// Asks the kernel to drop a file's pages from its cache (written pages once they are on disk).
void DropFromCache(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void Run(benchmark::State& state, const PairTree& tree, bool cold = false)
{
    UseBenchHome();
    const DeleteOptions options{state.range(0) ? DeleteMode::Trash : DeleteMode::Permanent, state.range(1) != 0};
    std::atomic<bool> cancel = false;
    int deleted = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTrash();
        tree.Write("going");
        const DeletionPlan plan = tree.Plan();
        ::sync();
        if (cold)
            for (int n = 0; n < tree.files; ++n)
                for (const char* side : {"kept", "going"})
                    DropFromCache(tree.Path(side, n));
        state.ResumeTiming();
        const std::vector<DeleteResult> results = DeleteFiles(plan, options, cancel);
        state.PauseTiming();
        for (const DeleteResult& r : results)
            if (r.outcome != DeleteOutcome::Deleted)
                state.SkipWithError(r.reason.toUtf8().constData());
        deleted += int(results.size());
        bytes += plan.byteCount();
        state.ResumeTiming();
    }
    state.counters["files/s"] = benchmark::Counter(deleted, benchmark::Counter::kIsRate);
    if (options.compareContents)
        state.SetBytesProcessed(bytes);
}

const PairTree& Pairs()
{
    static const PairTree tree = [] {
        PairTree t{BenchRoot() + "/pairs", 5000, 500, 256 * 1024};
        t.MakeFolders();
        t.Write("kept");
        return t;
    }();
    return tree;
}

const PairTree& Small()
{
    static const PairTree tree = [] {
        PairTree t{BenchRoot() + "/small", 100000, 1000, 100};
        t.MakeFolders();
        t.Write("kept");
        return t;
    }();
    return tree;
}

void Pairs(benchmark::State& state) { Run(state, Pairs()); }
void PairsCold(benchmark::State& state) { Run(state, Pairs(), true); }
void Small(benchmark::State& state) { Run(state, Small()); }

// Arguments: trash (0 for good, 1 to the trash), comparison (0 off, 1 on).
void Modes(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"trash", "compare"})->ArgsProduct({{0, 1}, {0, 1}});
    bench->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
}
BENCHMARK(Pairs)->Apply(Modes);
BENCHMARK(PairsCold)->Apply(Modes);
BENCHMARK(Small)->Apply(Modes);

} // namespace
} // namespace gemmary
