// Arbitrary text as an NMEA sidecar, a BlackVue GPS log, a text-track sample
// and a 70mai GPS log.

#include "blackvuereader.h"
#include "nmeareader.h"
#include "seventymailog.h"
#include "texttrackreader.h"
#include "trackpromises.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace trackpromises;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TimedTrack a, b, c;
    NmeaReader::Parse(text, a);
    Check(a, Order::ByTime, "NMEA");
    BlackVueReader::ParseGpsLog(text, b);
    Check(b, Order::Any, "BlackVue GPS log");
    b.sortByTime();
    Check(b, Order::ByTime, "BlackVue GPS log, sorted");
    TextTrackReader::ParseSampleText(text, 0.0, c);
    Check(c, Order::ByTime, "text-track sample");
    TimedTrack d;
    // The name the seeds' lines give.
    SeventyMaiLog::Parse(text, "NO20240501-120000-000001F.mp4", d);
    Check(d, Order::ByTime, "70mai GPS log");
    return 0;
}
