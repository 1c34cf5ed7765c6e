// Checksum throughput: the byte sum, the CRC and the whole read pass over a warm-cache file, by
// read-buffer size. The file is GEMMARY_BENCH_FILE_MIB MiB (default 512) in the temporary folder.

#include "engine/records/FileRecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <numeric>

namespace {

using namespace gemmary;

// The fixed seed gives the same bytes on every run. The generator fills whole 32-bit words, so
// `size` must be a multiple of four or the last bytes stay uninitialized; 256 KiB gives 65,536
// words.
QByteArray RandomBlock(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Written once per run and read once, so that the timed reads come from the page cache.
struct BenchFile {
    QByteArray path;
    qint64 size = 0;

    BenchFile()
    {
        const char* mib = std::getenv("GEMMARY_BENCH_FILE_MIB");
        // The cast comes before the shift so that the bytes are counted in 64 bits: 512 gives
        // 536,870,912, and 4096 would no longer fit an int.
        size = qint64(mib ? std::atoi(mib) : 512) << 20;
        path = QFile::encodeName(QDir::tempPath()) + "/gemmary-checksum-bench.bin";
        QFile file(QFile::decodeName(path));
        // A file that already has the wanted size is used as it stands. Otherwise it is filled
        // with one random 1 MiB block over and over, which ends exactly at `size` because that is
        // a whole number of MiB.
        if (file.size() != size && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QByteArray block = RandomBlock(1 << 20);
            for (qint64 done = 0; done < size; done += block.size())
                file.write(block);
            file.close();
        }
        ContentDigest digest;
        ReadContentDigest(ListedFile::At(path), digest);
    }
    ~BenchFile() { QFile::remove(QFile::decodeName(path)); }
};

BenchFile& File()
{
    // Made at the first call, so a run that filters out the file benchmark never writes the file;
    // the destructor removes it at exit.
    static BenchFile file;
    return file;
}

void BM_ReadContentDigest(benchmark::State& state)
{
    BenchFile& file = File();
    // Allocated once, outside the timed loop, so that only the reads and the digest are measured.
    std::unique_ptr<char[]> buffer(new char[size_t(state.range(0))]);
    for (auto _ : state) {
        ContentDigest digest;
        const ReadResult result = ReadContentDigest(ListedFile::At(file.path), digest,
                                                    std::span<char>(buffer.get(), size_t(state.range(0))));
        if (result != ReadResult::Ok)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}
// Wall time is used so that time spent waiting in reads counts towards the rate. 64000 sits beside
// 65,536 to compare a round decimal size with a power of two.
BENCHMARK(BM_ReadContentDigest)
    ->ArgName("buffer")
    ->Arg(64000)
    ->Arg(64 << 10)
    ->Arg(128 << 10)
    ->Arg(256 << 10)
    ->Arg(512 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ByteSum(benchmark::State& state)
{
    const QByteArray block = RandomBlock(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ByteSumUpdate(0, block.constData(), block.size()));
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_ByteSum)->Arg(256 << 10);

// What the plain loop gives, for comparison.
void BM_ByteSumNaive(benchmark::State& state)
{
    const QByteArray block = RandomBlock(state.range(0));
    for (auto _ : state) {
        quint32 sum = 0;
        // The cast makes each byte count as 0 to 255 even where char is signed. For 256 KiB the
        // sum is at most 66,846,720, so it cannot wrap.
        for (const char c : block)
            sum += quint8(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_ByteSumNaive)->Arg(256 << 10);

void BM_Crc32(benchmark::State& state)
{
    const QByteArray block = RandomBlock(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32Update(0, block.constData(), block.size()));
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_Crc32)->Arg(256 << 10);

void BM_DigestOf(benchmark::State& state)
{
    // The same block size as for the byte sum and the CRC, so the three rates can be compared
    // directly.
    const QByteArray block = RandomBlock(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(DigestOf(block.constData(), block.size()));
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_DigestOf)->Arg(256 << 10);

} // namespace
