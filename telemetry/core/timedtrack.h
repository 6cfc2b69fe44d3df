#pragma once
// A recording's telemetry as timed samples, whatever wrote it: each sample
// knows its time from the recording's start and which values it carries (a
// fix may be missing, a source may have no accelerometer or no speed).
// Readers fill one; the strip, the readouts, the map, the events and the
// exports read it. Plain C++; touches no program-wide state.

#include <cstddef>
#include <cstdint>
#include <vector>

enum class TelemetrySource {
    None,
    Log,
    Novatek,
    Gpmf,
    Sei,
    BlackVue,
    Nmea,
    TextTrack,
    Gpx,
    Exiftool,
    SeventyMai,
    Garmin,
    Gps0,
    Camm,
    Nextbase,
    Vantrue,
    Ssmd,
    Kenwood,
    Srt,
};

// The short name kestreltrack writes in its "source" column: "log", "novatek", ...
const char* TelemetrySourceName(TelemetrySource source);

struct TimedSample {
    enum Field : std::uint8_t {
        Position = 1,
        Speed = 2,
        Accel = 4,
        Utc = 8,
        // A camera log's record read in full (its exports leave the others out).
        Complete = 16,
    };

    double seconds = 0;                         // from the recording's start
    double latitude = 0;                        // decimal degrees, south negative
    double longitude = 0;                       // decimal degrees, west negative
    double speed = 0;                           // km/h (a camera log: as it logged it)
    double accelX = 0, accelY = 0, accelZ = 0;  // g
    std::int64_t utcMs = 0;                     // UTC, milliseconds since 1970
    std::uint8_t fields = 0;

    bool has(Field field) const { return (fields & field) != 0; }
};

class TimedTrack {
public:
    // Bounds memory whatever a file claims: a 12-minute action-camera chapter
    // with its 200 Hz accelerometer holds about 150,000 samples.
    static constexpr std::size_t kMaxSamples = 400000;

    // The largest values a car's sensors give; beyond them a value is damage
    // (an unset field read as a number, a bit flipped on the card).
    static constexpr double kMaxPlausibleG = 16.0;
    static constexpr double kMaxPlausibleSpeedKmh = 500.0;

    TelemetrySource source = TelemetrySource::None;

    // A camera log: its samples are spread over the recording by the strip's
    // own arithmetic (sample index from the slider position and the count of
    // passes, see telemetrystrip.h) rather than by their times.
    bool positional = false;
    int logSampleCount = 0;  // the log's counted passes, the trailing empty one included

    // Blocks a reader found but could not decode (encrypted or unknown layouts).
    int skippedBlocks = 0;
    // Samples left out as damaged: a malformed message or sentence, or a
    // value no sensor gives (counted by add()).
    int damagedSamples = 0;

    // Appends a sample; false (and nothing kept) once capacity() samples are
    // held. A timed track keeps no value no sensor gives: G beyond
    // kMaxPlausibleG on an axis, a speed below 0 or beyond
    // kMaxPlausibleSpeedKmh, a position off the globe, anything not finite.
    // Such values are dropped and the sample counted in damagedSamples; one
    // left with no value is not kept (true still). A camera log's positional
    // track keeps its samples as read, one per pass.
    bool add(const TimedSample& sample);
    // How many samples add() keeps (kMaxSamples unless a reader needs more:
    // a GPS logger's track of a whole trip); clear() keeps it.
    std::size_t capacity() const { return m_capacity; }
    void setCapacity(std::size_t capacity) { m_capacity = capacity; }
    // A reader that stopped at its own limit says so as add() would.
    void markTruncated() { m_truncated = true; }
    // Time order, samples of equal time kept in the order they came.
    void sortByTime();
    void clear();

    const std::vector<TimedSample>& samples() const { return m_samples; }
    // For readers that adjust samples in place (shifting an external track).
    std::vector<TimedSample>& samples()
    {
        m_indexed = false;
        return m_samples;
    }
    bool empty() const { return m_samples.empty(); }
    std::size_t size() const { return m_samples.size(); }
    bool truncated() const { return m_truncated; }

    // Whether any sample carries the field.
    bool has(TimedSample::Field field) const;
    // Seconds of the last sample, 0 when empty.
    double lastSeconds() const;

    // The last sample carrying field at or before seconds; the first one that
    // carries it when seconds lies before all of them; -1 when none does.
    // Samples must be in time order. The first call after a change indexes
    // the track per field, so a const track is not to be shared between
    // threads before one call has been made.
    int indexAt(double seconds, TimedSample::Field field) const;

private:
    std::vector<TimedSample> m_samples;
    std::size_t m_capacity = kMaxSamples;
    bool m_truncated = false;
    // Per field, the indices of the samples carrying it (Position, Speed, Accel, Utc).
    mutable std::vector<int> m_withField[4];
    mutable bool m_indexed = false;
};

// The sample a slider position k (0..1000) shows of a recording lasting
// durationSeconds: for a camera log the strip's index (SampleIndex), else the
// last sample carrying field at or before k thousandths of the duration (of
// the track's own span when the duration is unknown). -1 when nothing shows.
int TrackSampleAtPosition(const TimedTrack& track, int k, double durationSeconds, TimedSample::Field field);

// TrackSampleAtPosition for every position 0..1000 at once (the strip draws
// 1000 segments per paint; this is worked out once per track).
std::vector<int> TrackSamplesAtPositions(const TimedTrack& track, double durationSeconds, TimedSample::Field field);

// The samples of [fromSeconds, toSeconds] as a track of their own whose time
// starts at fromSeconds (a clip's telemetry); a camera log's span keeps its
// samples' order and values but is timed, no longer positional.
TimedTrack SliceTimedTrack(const TimedTrack& track, double fromSeconds, double toSeconds);
