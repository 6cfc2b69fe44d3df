// Arbitrary bytes as one "freeGPS " block (the magic is put in place so the
// decoder's layouts are reached).

#include "novatekreader.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string block(reinterpret_cast<const char*>(data), size);
    if (block.size() >= 12)
        block.replace(4, 8, "freeGPS ");
    std::vector<TimedSample> samples;
    NovatekReader::DecodeBlock(block, samples);
    return 0;
}
