// Arbitrary text as a drone-style subtitle sidecar.

#include "srtreader.h"
#include "trackpromises.h"

#include <cstdint>
#include <string_view>

// Subtitle cues must come out in time order, so the check aborts on any sample earlier than the
// one before it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TimedTrack track;
    SrtReader::Parse(std::string_view(reinterpret_cast<const char*>(data), size), track);
    trackpromises::Check(track, trackpromises::Order::ByTime, "SRT");
    return 0;
}
