// Arbitrary bytes as one "freeGPS " block (the magic is put in place so the
// decoder's layouts are reached).

#include "novatekreader.h"
#include "trackpromises.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trackpromises::ExactBytes block(data, size);
    if (size >= 12)
        std::memcpy(block.data() + 4, "freeGPS ", 8);
    std::vector<TimedSample> samples;
    NovatekReader::DecodeBlock(block.view(), samples);
    // A block's samples carry no time yet: the reader places them.
    trackpromises::Check(samples, trackpromises::Order::Any, "freeGPS block");
    return 0;
}
