#pragma once
// BlackVue telemetry: the NMEA log ("[epoch ms]" before each RMC/GGA
// sentence) and the accelerometer records (big-endian 10-byte records: u32 ms
// from the start, i16 x, y, z), either as sidecars BASE.gps and BASE.3gf
// beside BASE + channel letter + ".mp4" (front and rear share them), or as
// the children "gps " and "3gf " of the recording's top-level "free" box.

#include "mp4file.h"
#include "timedtrack.h"

#include <string>
#include <string_view>
#include <vector>

class BlackVueReader {
public:
    // Counts per g of the accelerometer records. Public descriptions divide
    // by 10 or by 128; a car at rest reads about 1 g on one axis, which the
    // recordings show as a value near 128 (a /10 reading would claim 12.8 g
    // standing still), so 128.
    static constexpr double kCountsPerG = 128.0;

    // The "[ms]sentence" log: sample times count from its first stamp.
    static bool ParseGpsLog(std::string_view text, TimedTrack& track);
    // The 10-byte records, up to the end marker 0xFFFFFFFF.
    static bool Parse3gf(std::string_view bytes, TimedTrack& track);

    // The sidecar names a video may have: BASE.gps / BASE.3gf for
    // "BASE" + channel letter (+ upload letter) + extension.
    static std::vector<std::string> SidecarBases(const std::string& videoPath);

    // The sidecars beside videoPath (source BlackVue); false when there are none with data.
    static bool ReadSidecars(const std::string& videoPath, TimedTrack& track);
    // The recording's own "free" box (source BlackVue); false when it holds no data.
    static bool ReadEmbedded(const Mp4File& file, TimedTrack& track);
};
