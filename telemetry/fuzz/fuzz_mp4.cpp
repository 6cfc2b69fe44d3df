// Arbitrary bytes as a recording: the box walk and every reader that reads
// an MP4 (freeGPS blocks, GPMF tracks, SEI units, BlackVue boxes, text tracks,
// 70mai and gps0/gsen boxes, Garmin records, camm tracks, the other cameras'
// records and boxes)
// must stay inside the buffer, end, and give a track in time order with
// positions on the globe and speeds that are numbers.

#include "blackvuereader.h"
#include "bytesource.h"
#include "cammreader.h"
#include "fmasreader.h"
#include "garminreader.h"
#include "gdatreader.h"
#include "gpmfreader.h"
#include "gps0reader.h"
#include "kenwoodreader.h"
#include "mp4file.h"
#include "novatekreader.h"
#include "rovessmdreader.h"
#include "seireader.h"
#include "seventymaireader.h"
#include "subtitlermcreader.h"
#include "texttrackreader.h"
#include "trackpromises.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MemoryByteSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    Mp4File file;
    if (!file.open(source))
        return 0;
    const struct {
        bool (*read)(const Mp4File&, TimedTrack&);
        const char* name;
    } readers[] = {{&NovatekReader::Read, "freeGPS"},
                   {&GpmfReader::Read, "GPMF"},
                   {&SeiReader::Read, "SEI"},
                   {&BlackVueReader::ReadEmbedded, "BlackVue box"},
                   {&TextTrackReader::Read, "text track"},
                   {&SeventyMaiReader::Read, "70mai box"},
                   {&GarminReader::Read, "Garmin"},
                   {&Gps0Reader::Read, "gps0/gsen boxes"},
                   {&CammReader::Read, "camm track"},
                   {&FmasReader::Read, "FMAS"},
                   {&RoveSsmdReader::Read, "ssmd"},
                   {&KenwoodReader::Read, "Kenwood udta"},
                   {&GdatReader::Read, "gdat"},
                   {&SubtitleRmcReader::Read, "binary subtitles"}};
    for (const auto& reader : readers) {
        TimedTrack track;
        reader.read(file, track);
        trackpromises::Check(track, trackpromises::Order::ByTime, reader.name);
    }
    return 0;
}
