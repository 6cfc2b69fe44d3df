// Arbitrary bytes as a GPMF payload.

#include "gpmfreader.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TimedTrack track;
    GpmfReader::ParsePayload(std::string_view(reinterpret_cast<const char*>(data), size), 0.0, 1.0, track);
    return 0;
}
