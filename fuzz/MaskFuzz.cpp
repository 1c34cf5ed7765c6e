// libFuzzer target: arbitrary bytes through mask-list build, accept and the pattern search.
#include "MaskFuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!gemmary::fuzz::RunMaskInput(data, size))
        std::abort();
    return 0;
}
