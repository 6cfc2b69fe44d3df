// Arbitrary bytes as a recording: the box walk and every reader that reads
// an MP4 (freeGPS blocks, GPMF tracks, SEI units, BlackVue boxes, text tracks)
// must stay inside the buffer and end.

#include "blackvuereader.h"
#include "bytesource.h"
#include "gpmfreader.h"
#include "mp4file.h"
#include "novatekreader.h"
#include "seireader.h"
#include "texttrackreader.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MemoryByteSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    Mp4File file;
    if (!file.open(source))
        return 0;
    for (bool (*reader)(const Mp4File&, TimedTrack&) :
         {&NovatekReader::Read, &GpmfReader::Read, &SeiReader::Read, &BlackVueReader::ReadEmbedded, &TextTrackReader::Read}) {
        TimedTrack track;
        reader(file, track);
        if (track.size() > TimedTrack::kMaxSamples)
            __builtin_trap();
    }
    return 0;
}
