// Arbitrary bytes as BlackVue accelerometer records.

#include "blackvuereader.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TimedTrack track;
    BlackVueReader::Parse3gf(std::string_view(reinterpret_cast<const char*>(data), size), track);
    return 0;
}
