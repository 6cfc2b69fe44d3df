#pragma once
// One NMEA 0183 sentence as dash cameras write them: RMC and GGA from any
// talker ($GP, $GN, $GL, ...), with or without the leading "$", and the
// "$GSENSOR,x,y,z" lines some cameras add. A checksum, where one is given,
// must be two hex digits that match; a sentence without one is taken as it is.

#include <cstdint>
#include <string_view>

struct NmeaSentence {
    enum class Kind { Rmc, Gga, GSensor };
    Kind kind = Kind::Rmc;

    bool hasPosition = false;  // a fix: status A (RMC) or quality above 0 (GGA)
    double latitude = 0;       // decimal degrees, south negative
    double longitude = 0;
    bool hasSpeed = false;
    double speedKmh = 0;       // RMC: knots x 1.852
    bool hasTime = false;      // time of day given
    std::int64_t msOfDay = 0;
    bool hasDate = false;      // RMC: date given; utcMs is then the full time
    std::int64_t utcMs = 0;
    double accel[3] = {0, 0, 0};  // GSENSOR, in g
    // Set when the line is refused for its checksum (not hex, or not
    // matching): a sentence damaged on the card rather than one of another type.
    bool damaged = false;
};

// Parses one line (its line break and anything after the checksum ignored).
// False for anything else: other sentence types, a wrong checksum, fields
// that are not numbers where numbers belong.
bool ParseNmeaSentence(std::string_view line, NmeaSentence& out);

// "DDmm.mmmm" (or "DDDmm.mmmm") with its hemisphere letter as signed degrees;
// false when the text is not such a number or the letter is not N, S, E or W.
bool NmeaDegrees(std::string_view value, std::string_view hemisphere, double& degrees);
