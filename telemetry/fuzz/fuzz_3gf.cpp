// Arbitrary bytes as BlackVue accelerometer records.

#include "blackvuereader.h"
#include "trackpromises.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TimedTrack track;
    BlackVueReader::Parse3gf(std::string_view(reinterpret_cast<const char*>(data), size), track);
    trackpromises::Check(track, trackpromises::Order::Any, "BlackVue 3gf");
    // The reader of the sidecars sorts what it read: then in order.
    track.sortByTime();
    trackpromises::Check(track, trackpromises::Order::ByTime, "BlackVue 3gf, sorted");
    return 0;
}
