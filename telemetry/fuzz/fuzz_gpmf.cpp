// Arbitrary bytes as a GPMF payload.

#include "gpmfreader.h"
#include "trackpromises.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TimedTrack track;
    GpmfReader::ParsePayload(std::string_view(reinterpret_cast<const char*>(data), size), 0.0, 1.0, track);
    // A payload's streams are added one after the other; the reader sorts
    // the whole track once every payload is in.
    trackpromises::Check(track, trackpromises::Order::Any, "GPMF payload");
    for (const TimedSample& s : track.samples())
        if (s.seconds < 0.0 || s.seconds > 1.0)
            trackpromises::broken("GPMF payload", 0, s, "a time outside the payload's second");
    track.sortByTime();
    trackpromises::Check(track, trackpromises::Order::ByTime, "GPMF payload, sorted");
    return 0;
}
