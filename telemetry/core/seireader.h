#pragma once
// Telemetry that a car's own dashcam writes into its H.264 video: one SEI
// "user data unregistered" message per frame carrying SeiMessage. Walks the
// NAL unit headers of each frame up to its first slice (where an SEI must
// come before) and reads only the SEI units, never decoding the picture.

#include "mp4file.h"
#include "timedtrack.h"

#include <string>
#include <string_view>

class SeiReader {
public:
    // The payload bytes of an SEI NAL unit (header byte included) with the
    // emulation-prevention bytes removed.
    static std::string Unescape(std::string_view nal);

    // The telemetry messages of one SEI NAL unit, each handed to found.
    // False when the unit is not a well-formed SEI; a telemetry message that
    // the unit cuts short is counted in *cutShort (when given), not handed on.
    template <typename Found>
    static bool ForEachTelemetryMessage(std::string_view nal, Found found, int* cutShort = nullptr);

    // Adds the messages of one SEI NAL unit as samples at seconds; the count
    // added. A telemetry message that is cut short or does not decode counts
    // in the track's damagedSamples.
    static int ParseNal(std::string_view nal, double seconds, TimedTrack& track);

    // Reads the first H.264 video track of file (source Sei). False when it
    // holds no telemetry message.
    static bool Read(const Mp4File& file, TimedTrack& track);

private:
    static bool walkMessages(std::string_view rbsp, void (*visit)(std::string_view, void*), void* context,
                             int* cutShort);
};

template <typename Found>
bool SeiReader::ForEachTelemetryMessage(std::string_view nal, Found found, int* cutShort)
{
    const std::string rbsp = Unescape(nal);
    return walkMessages(rbsp, [](std::string_view message, void* context) { (*static_cast<Found*>(context))(message); },
                        &found, cutShort);
}
