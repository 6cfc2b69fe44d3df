// Arbitrary text as an NMEA sidecar, a BlackVue GPS log and a text-track sample.

#include "blackvuereader.h"
#include "nmeareader.h"
#include "texttrackreader.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TimedTrack a, b, c;
    NmeaReader::Parse(text, a);
    BlackVueReader::ParseGpsLog(text, b);
    TextTrackReader::ParseSampleText(text, 0.0, c);
    return 0;
}
