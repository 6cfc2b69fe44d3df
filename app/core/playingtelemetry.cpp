/*
 * Keeps the telemetry of the playing recording. Start cancels any earlier load, restores a
 * remembered added GPS track and its offset from the store, and asks the TelemetryLoader for the
 * recording. Delivered keeps only results of the latest request, rebuilds the strip's
 * accelerometer index and calls the change callback. Queries choose, field by field, between the
 * camera's own timed track and the added track, mapping a slider position to a sample. AddTrack
 * and NudgeTrackOffset place an added track against the recording's UTC start and save that choice
 * in the store.
 */
#include "playingtelemetry.h"

#include "externaltrack.h"
#include "telemetryloader.h"

#include <cmath>

namespace {
// A nudge lands on a tenth of a second, so repeated steps add no float dust.
double roundedToTenths(double seconds)
{
    // Example: 0.1 + 0.2 gives 0.30000000000000004, which rounds to 0.3.
    const double rounded = std::round(seconds * 10.0) / 10.0;
    return rounded == 0.0 ? 0.0 : rounded;  // never a negative zero
}
}  // namespace

PlayingTelemetry::PlayingTelemetry(const QString& storePath)
    : m_loader(std::make_unique<TelemetryLoader>()), m_store(storePath)
{
    // With the loader as context object, the connection lasts only as long as the loader, which
    // this object owns.
    QObject::connect(m_loader.get(), &TelemetryLoader::loaded, m_loader.get(),
                     [this](quint64 request, std::shared_ptr<const RecordingTelemetry> telemetry, bool final) {
                         Delivered(request, std::move(telemetry), final);
                     });
}

PlayingTelemetry::~PlayingTelemetry() = default;

void PlayingTelemetry::Start(const QString& videoPath, double durationSeconds)
{
    // Clear cancels the old load and sets the request to 0, so a late delivery for the previous
    // recording fails Delivered's request check.
    Clear();
    m_path = videoPath;
    m_durationSeconds = durationSeconds;
    RecordingTelemetryOptions options;
    options.durationSeconds = durationSeconds;
    // Only runs when the recording holds telemetry our readers cannot decode.
    options.useExiftool = true;
    options.exiftoolProgram = m_exiftoolProgram;
    options.exiftoolTimeoutMs = m_exiftoolTimeoutMs;
    // A remembered track is handed to the loader with its offset for the worker to read. m_added
    // stays empty until Delivered copies the worker's result.
    if (const auto choice = m_store.find(videoPath)) {
        m_addedPath = choice->trackPath;
        m_offsetSeconds = choice->offsetSeconds;
        options.addedTrackPath = choice->trackPath;
        options.addedTrackOffsetSeconds = choice->offsetSeconds;
    }
    // Only deliveries carrying this request number are kept.
    m_request = m_loader->Load(videoPath, options);
}

void PlayingTelemetry::Clear()
{
    m_loader->Cancel();
    m_request = 0;
    m_path.clear();
    m_durationSeconds = 0;
    m_telemetry.reset();
    m_final = false;
    m_stripSamples.clear();
    m_added.clear();
    m_addedPath.clear();
    m_startUtcMs.reset();
    m_offsetSeconds = 0;
    m_remembered = true;
    m_restoredUnsaid = false;
}

void PlayingTelemetry::Delivered(quint64 request, std::shared_ptr<const RecordingTelemetry> telemetry, bool final)
{
    // Results of an earlier Start, results that arrive after Clear, and null results are all
    // dropped. m_final gates Missing, which reports no lack until a final delivery.
    if (request != m_request || !telemetry)
        return;
    m_telemetry = std::move(telemetry);
    m_final = final;
    // A track the user added since the start is newer than what the worker read.
    if (!m_addedPath.isEmpty() && m_added.empty()) {
        m_added = m_telemetry->added;
        m_startUtcMs = m_telemetry->startUtcMs;
        m_restoredUnsaid = !m_added.empty();
    }
    Reindex();
    Changed();
}

void PlayingTelemetry::Reindex()
{
    // The strip's samples come only from the camera's own timed accelerometer; an added track
    // never feeds it.
    m_stripSamples.clear();
    const TimedTrack* camera = TimedCameraTrack();
    if (camera && camera->has(TimedSample::Accel))
        m_stripSamples = TrackSamplesAtPositions(*camera, DurationSeconds(), TimedSample::Accel);
}

void PlayingTelemetry::Changed()
{
    if (m_changed)
        m_changed();
}

double PlayingTelemetry::DurationSeconds() const
{
    // A duration known at Start wins. When Start was given 0, the loader's duration is used once
    // telemetry has arrived.
    if (m_durationSeconds > 0 || !m_telemetry)
        return m_durationSeconds;
    return m_telemetry->durationSeconds;
}

const TimedTrack* PlayingTelemetry::TimedCameraTrack() const
{
    // A track flagged positional, or an empty one, is not offered as the camera's timed track.
    // Queries then fall back to the added track or to nothing.
    if (!m_telemetry || m_telemetry->track.positional || m_telemetry->track.empty())
        return nullptr;
    return &m_telemetry->track;
}

const TimedTrack* PlayingTelemetry::PositionTrack() const
{
    // An added track's positions come before the camera's.
    if (m_added.has(TimedSample::Position))
        return &m_added;
    const TimedTrack* camera = TimedCameraTrack();
    return camera && camera->has(TimedSample::Position) ? camera : nullptr;
}

int PlayingTelemetry::PositionIndexAt(int k) const
{
    const TimedTrack* track = PositionTrack();
    return track ? TrackSampleAtPosition(*track, k, DurationSeconds(), TimedSample::Position) : -1;
}

int PlayingTelemetry::FirstPositionShowing(int index) const
{
    const TimedTrack* track = PositionTrack();
    if (!track || index < 0 || static_cast<std::size_t>(index) >= track->size())
        return -1;
    // The index shown never falls as the position grows.
    int low = 0, high = 1000;
    // If even position 1000 shows an earlier sample, the search below would find no position, so
    // the end of the slider is returned.
    if (PositionIndexAt(high) < index)
        return high;
    // Finds the smallest position whose shown index is at least index. Example: indexes 0,0,1,1,2
    // at positions 0..4 with index 1 give 2.
    while (low < high) {
        const int middle = (low + high) / 2;
        if (PositionIndexAt(middle) >= index)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

const TimedSample* PlayingTelemetry::SampleAt(int k, TimedSample::Field field) const
{
    const TimedTrack* track = nullptr;
    const TimedTrack* camera = TimedCameraTrack();
    switch (field) {
    case TimedSample::Position:
        track = PositionTrack();
        break;
    case TimedSample::Speed:
        // Speed prefers the camera's own track, unlike Position, where the added track comes
        // first. Accel comes only from the camera.
        track = camera && camera->has(TimedSample::Speed) ? camera
                : m_added.has(TimedSample::Speed)         ? &m_added
                                                          : nullptr;
        break;
    case TimedSample::Accel:
        track = camera;
        break;
    default:
        break;
    }
    if (!track)
        return nullptr;
    const int index = TrackSampleAtPosition(*track, k, DurationSeconds(), field);
    // A negative index from TrackSampleAtPosition means no sample at that position.
    return index < 0 ? nullptr : &track->samples()[static_cast<std::size_t>(index)];
}

PlayingTelemetry::Lack PlayingTelemetry::Missing() const
{
    // Nothing is reported missing until a final delivery has arrived.
    if (!m_final || !m_telemetry)
        return Lack::Nothing;
    const TimedTrack& camera = m_telemetry->track;
    // A log keeps its own rule: it shows curves whenever anything of it converted.
    const bool log = m_telemetry->log != nullptr;
    const bool hasTelemetry = log ? m_telemetry->log->holdsTelemetry : !camera.empty();
    const bool hasAccel = log ? hasTelemetry : camera.has(TimedSample::Accel);
    if (hasAccel)
        return Lack::Nothing;
    // Without accelerometer data, only the G-sensor is lacking when any telemetry or an added
    // track exists. Otherwise all telemetry is lacking, and the two results tell whether exiftool
    // ran out of time.
    if (hasTelemetry || HasAddedTrack())
        return Lack::GSensor;
    return m_telemetry->exiftoolTimedOut ? Lack::ExiftoolTimedOut : Lack::Telemetry;
}

PlayingClock PlayingTelemetry::ClockAt(double seconds) const
{
    PlayingClock clock;
    if (m_telemetry)
        clock = PlayingDateTime(*m_telemetry, seconds);
    // Tried in order: the recording's own clock, then the added track's, then the UTC start moved
    // on by seconds.
    if (!clock.dateTime.isValid())
        clock = TrackClock(m_added, seconds);
    // A source without a clock: the recording's start, moved on.
    if (!clock.dateTime.isValid() && m_telemetry && m_telemetry->startUtcMs.has_value()) {
        const std::int64_t start = m_telemetry->startUtcMs.value();
        // Example: a start of 1000000 ms and 2.5 s give 1002500 ms UTC, shown in local time;
        // fromUtc marks a clock found this way.
        clock.dateTime = QDateTime::fromMSecsSinceEpoch(start + std::llround(seconds * 1000.0), Qt::UTC).toLocalTime();
        clock.fromUtc = true;
    }
    return clock;
}

bool PlayingTelemetry::TakeRestoredTrack()
{
    // Read and clear: true at most once for each restored track.
    const bool unsaid = m_restoredUnsaid;
    m_restoredUnsaid = false;
    return unsaid;
}

AddedTrackResult PlayingTelemetry::AddTrack(const QString& trackPath)
{
    if (m_path.isEmpty())
        return AddedTrackResult::NoStart;
    // The start the loader found, else (it has not delivered yet) found here.
    static const TimedTrack kNone;
    // Before the loader has delivered, the start is read from the file with an empty track. It may
    // be nullopt, and ReadAddedTrack gets it as it is.
    const std::optional<std::int64_t> start =
        m_telemetry ? m_telemetry->startUtcMs : RecordingStartUtc(m_path, kNone);
    TimedTrack added;
    const AddedTrackResult result = ReadAddedTrack(trackPath, start, 0.0, added);
    // Only a Placed result replaces the current added track; any other result leaves the state
    // unchanged.
    if (result != AddedTrackResult::Placed)
        return result;
    m_added = std::move(added);
    m_startUtcMs = start;
    m_addedPath = trackPath;
    m_restoredUnsaid = false;
    // A newly added track starts at offset 0, the same 0.0 it was placed with.
    m_offsetSeconds = 0;
    // m_remembered records whether the store saved the choice; the track is used either way.
    m_remembered = m_store.remember(m_path, {trackPath, m_offsetSeconds});
    Changed();
    return result;
}

bool PlayingTelemetry::NudgeTrackOffset(double deltaSeconds)
{
    // There is nothing to move without an added track and a start to place it against.
    if (m_added.empty() || !m_startUtcMs)
        return false;
    m_offsetSeconds = roundedToTenths(m_offsetSeconds + deltaSeconds);
    // Place is given the whole offset, not the step.
    ExternalTrack::Place(m_added, *m_startUtcMs, m_offsetSeconds);
    m_remembered = m_store.remember(m_path, {m_addedPath, m_offsetSeconds});
    Changed();
    return true;
}
