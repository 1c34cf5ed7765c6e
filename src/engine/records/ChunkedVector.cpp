#include "engine/records/ChunkedVector.h"

#include <cstdint>
#include <sys/mman.h>

namespace gemmary::chunks {

void* Allocate()
{
    // Twice the size, then the ends cut off: what is left starts on a huge-page boundary.
    void* mapped = ::mmap(nullptr, 2 * kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kBytes - 1) & ~(std::uintptr_t(kBytes) - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + 2 * kBytes - (aligned + kBytes); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + kBytes), tail);
    ::madvise(reinterpret_cast<void*>(aligned), kBytes, MADV_HUGEPAGE); // advice: failing is fine
    return reinterpret_cast<void*>(aligned);
}

void Free(void* chunk)
{
    ::munmap(chunk, kBytes);
}

} // namespace gemmary::chunks
