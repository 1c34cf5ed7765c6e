// Moving small files to the home trash: Trash::Move alone, the files and their stat made before
// the clock runs. Once with distinct names (100,000 files in one folder), and once with one name
// in every folder (10,000 files), where each file needs a numbered name in the trash.

#include "actions/Trash.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

using namespace gemmary;

struct Entry {
    int folderFd;
    QByteArray name;
    QByteArray path;
    struct stat st;
};

// Makes `count` one-byte files; `oneName`: each in a folder of its own, all of the same name.
std::vector<Entry> MakeFiles(const QByteArray& root, int count, bool oneName, std::vector<int>* folders)
{
    std::vector<Entry> entries;
    entries.reserve(std::size_t(count));
    ::mkdir(root.constData(), 0755);
    for (int i = 0; i < count; ++i) {
        const QByteArray folder = oneName ? root + "/d" + QByteArray::number(i) : root + "/d";
        if (folders->empty() || oneName) {
            ::mkdir(folder.constData(), 0755);
            folders->push_back(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        const QByteArray name = oneName ? QByteArray(".DS_Store") : "IMG_" + QByteArray::number(i) + ".jpg";
        Entry entry{folders->back(), name, {}, {}};
        entry.path = folder + '/' + entry.name;
        const int fd = ::openat(entry.folderFd, entry.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "x", 1) != 1)
            return {};
        ::close(fd);
        ::fstatat(entry.folderFd, entry.name.constData(), &entry.st, AT_SYMLINK_NOFOLLOW);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void MoveAll(benchmark::State& state, bool oneName)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        std::vector<int> folders;
        const std::vector<Entry> entries = MakeFiles(root + "/files", count, oneName, &folders);
        if (entries.size() != std::size_t(count)) {
            state.SkipWithError("the files could not be made");
            break;
        }
        state.ResumeTiming();

        Trash trash(root + "/share", ::geteuid());
        for (const Entry& entry : entries) {
            if (!trash.Move(entry.folderFd, entry.name, entry.path, entry.st).isEmpty()) {
                state.SkipWithError("the trash refused a file");
                break;
            }
        }

        state.PauseTiming();
        for (const int fd : folders)
            ::close(fd);
        dir.remove();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_MoveToHomeTrash(benchmark::State& state) { MoveAll(state, false); }
void BM_MoveToHomeTrashOneName(benchmark::State& state) { MoveAll(state, true); }

} // namespace

BENCHMARK(BM_MoveToHomeTrash)->Arg(100'000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveToHomeTrashOneName)->Arg(10'000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
