/*
 * Holds the time-stamped samples of sources other than a camera log and answers lookups by time
 * and by strip position. add enforces capacity and, unless the track is positional, drops
 * implausible values and counts the samples it damaged; add, sortByTime and clear all invalidate
 * the per-field index. indexAt rebuilds that index lazily and binary-searches it, so lookups
 * assume samples sorted by time. TrackSampleAtPosition uses the log's SampleIndex arithmetic for
 * positional tracks and a time lookup for the rest; SliceTimedTrack copies a window rebased to
 * zero through add, so the filters run again on the copy.
 */
#include "timedtrack.h"

#include "telemetrystrip.h"

#include <algorithm>
#include <cmath>

const char* TelemetrySourceName(TelemetrySource source)
{
    switch (source) {
    case TelemetrySource::None:
        return "none";
    case TelemetrySource::Log:
        return "log";
    case TelemetrySource::Novatek:
        return "novatek";
    case TelemetrySource::Gpmf:
        return "gpmf";
    case TelemetrySource::Sei:
        return "sei";
    case TelemetrySource::BlackVue:
        return "blackvue";
    case TelemetrySource::Nmea:
        return "nmea";
    case TelemetrySource::TextTrack:
        return "text-track";
    case TelemetrySource::Gpx:
        return "gpx";
    case TelemetrySource::Exiftool:
        return "exiftool";
    case TelemetrySource::SeventyMai:
        return "70mai";
    case TelemetrySource::Garmin:
        return "garmin";
    case TelemetrySource::Gps0:
        return "gps0";
    case TelemetrySource::Camm:
        return "camm";
    case TelemetrySource::Nextbase:
        return "nextbase";
    case TelemetrySource::Vantrue:
        return "vantrue";
    case TelemetrySource::Ssmd:
        return "ssmd";
    case TelemetrySource::Kenwood:
        return "kenwood";
    case TelemetrySource::Srt:
        return "srt";
    }
    // Reached only for a value outside the listed enumerators.
    return "none";
}

namespace {

// Drops the values of s that no sensor gives; true when one was dropped.
bool dropImplausible(TimedSample& s)
{
    const std::uint8_t before = s.fields;
    if (s.has(TimedSample::Accel)) {
        for (const double g : {s.accelX, s.accelY, s.accelZ}) {
            // One bad axis drops the whole reading, since the three axes share a single Accel bit.
            if (!std::isfinite(g) || std::fabs(g) > TimedTrack::kMaxPlausibleG) {
                s.fields &= ~TimedSample::Accel;
                break;
            }
        }
    }
    // Negative, non-finite or over-limit speeds are dropped; the limit is in km/h.
    if (s.has(TimedSample::Speed)
        && (!std::isfinite(s.speed) || s.speed < 0 || s.speed > TimedTrack::kMaxPlausibleSpeedKmh))
        s.fields &= ~TimedSample::Speed;
    if (s.has(TimedSample::Position)
        && (!std::isfinite(s.latitude) || !std::isfinite(s.longitude) || std::fabs(s.latitude) > 90
            || std::fabs(s.longitude) > 180))
        s.fields &= ~TimedSample::Position;
    return s.fields != before;
}

}  // namespace

bool TimedTrack::add(const TimedSample& sample)
{
    if (m_samples.size() >= m_capacity) {
        // The flag is set and false returned, so a caller such as ParseSampleText reports nothing
        // added.
        m_truncated = true;
        return false;
    }
    TimedSample kept = sample;
    // Positional tracks keep their values as given and are never counted as damaged.
    if (!positional && dropImplausible(kept)) {
        ++damagedSamples;
        // A sample left with no field but Complete is counted as damaged but not stored, and add
        // still returns true.
        if ((kept.fields & ~TimedSample::Complete) == 0)
            return true;
    }
    m_samples.push_back(kept);
    m_indexed = false;
    return true;
}

void TimedTrack::sortByTime()
{
    // Stable, so samples with equal times keep the order they were added in.
    std::stable_sort(m_samples.begin(), m_samples.end(),
                     [](const TimedSample& a, const TimedSample& b) { return a.seconds < b.seconds; });
    m_indexed = false;
}

void TimedTrack::clear()
{
    // Resetting to a default track would lose the capacity, so it is saved and restored.
    const std::size_t capacity = m_capacity;
    *this = TimedTrack();
    m_capacity = capacity;
}

bool TimedTrack::has(TimedSample::Field field) const
{
    return std::any_of(m_samples.begin(), m_samples.end(), [field](const TimedSample& s) { return s.has(field); });
}

double TimedTrack::lastSeconds() const
{
    return m_samples.empty() ? 0.0 : m_samples.back().seconds;
}

int TimedTrack::indexAt(double seconds, TimedSample::Field field) const
{
    if (!m_indexed) {
        for (auto& list : m_withField)
            list.clear();
        for (int i = 0; i < static_cast<int>(m_samples.size()); ++i) {
            // Only the four lowest field bits are indexed; any other field finds no slot and
            // returns -1.
            for (int f = 0; f < 4; ++f) {
                if (m_samples[static_cast<std::size_t>(i)].fields & (1 << f))
                    m_withField[f].push_back(i);
            }
        }
        m_indexed = true;
    }
    int slot = 0;
    while (slot < 4 && (1 << slot) != field)
        ++slot;
    if (slot == 4 || m_withField[slot].empty())
        return -1;
    const std::vector<int>& list = m_withField[slot];
    // upper_bound finds the first listed sample later than seconds; the one before it is the last
    // at or before. Times 0, 1, 2 and seconds 1.5 give the sample at 1; a time before the first
    // gives the first.
    const auto after = std::upper_bound(list.begin(), list.end(), seconds, [this](double t, int i) {
        return t < m_samples[static_cast<std::size_t>(i)].seconds;
    });
    return after == list.begin() ? list.front() : *(after - 1);
}

int TrackSampleAtPosition(const TimedTrack& track, int k, double durationSeconds, TimedSample::Field field)
{
    if (track.positional) {
        // A positional track must hold at least logSampleCount samples for SampleIndex to name one
        // of them.
        if (!HasDrawableTrack(track.logSampleCount) || static_cast<int>(track.size()) < track.logSampleCount)
            return -1;
        return SampleIndex(k, track.logSampleCount);
    }
    if (track.empty())
        return -1;
    // Without a known duration, the last sample's time stands for the recording's length.
    const double span = durationSeconds > 0 ? durationSeconds : track.lastSeconds();
    // A 60-second recording at k = 250 looks up 15 seconds.
    return track.indexAt(span * std::clamp(k, 0, 1000) / 1000.0, field);
}

std::vector<int> TrackSamplesAtPositions(const TimedTrack& track, double durationSeconds, TimedSample::Field field)
{
    // One entry per strip position, 0 through 1000 inclusive; -1 where no sample can be shown.
    std::vector<int> indices(1001);
    for (int k = 0; k <= 1000; ++k)
        indices[static_cast<std::size_t>(k)] = TrackSampleAtPosition(track, k, durationSeconds, field);
    return indices;
}

TimedTrack SliceTimedTrack(const TimedTrack& track, double fromSeconds, double toSeconds)
{
    TimedTrack slice;
    slice.source = track.source;
    for (const TimedSample& s : track.samples()) {
        // Both ends are inclusive, so a sample exactly at toSeconds is kept.
        if (s.seconds < fromSeconds || s.seconds > toSeconds)
            continue;
        TimedSample moved = s;
        moved.seconds -= fromSeconds;
        slice.add(moved);
    }
    return slice;
}
