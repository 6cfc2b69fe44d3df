// Arbitrary bytes as one record or box of each camera layout read from a
// sample or a box of its own: Vantrue's FMAS record, Rove's ssmd sample,
// Kenwood's udta payload, Nextbase's gdat payload and binary subtitle sample.

#include "fmasreader.h"
#include "gdatreader.h"
#include "kenwoodreader.h"
#include "rovessmdreader.h"
#include "subtitlermcreader.h"
#include "trackpromises.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace trackpromises;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TimedTrack one;
    TimedSample s;
    if (FmasReader::DecodeRecord(bytes, s))
        one.add(s);
    if (RoveSsmdReader::DecodeSample(bytes.substr(0, 32), s))
        one.add(s);
    Check(one, Order::Any, "FMAS / ssmd record");
    TimedTrack kenwood, gdat, subtitle;
    KenwoodReader::Parse(bytes, kenwood);
    Check(kenwood, Order::ByTime, "Kenwood udta");
    GdatReader::Parse(bytes, gdat);
    Check(gdat, Order::ByTime, "gdat");
    SubtitleRmcReader::ParseSample(bytes, 1.0, 1.0, subtitle);
    Check(subtitle, Order::Any, "binary subtitle sample");
    return 0;
}
