#pragma once
// The telemetry of the recording that plays, whatever its source: what
// TelemetryLoader reads off the UI thread at each start (the camera's log, a
// sidecar, what the MP4 holds, exiftool's last word), the GPS track the user
// added with its offset (remembered per recording in TrackOffsetStore's file),
// and which sample the strip, the readouts, the map and the clock show at a
// slider position. A camera log's strip, readouts and map feed keep the
// design's own path in the main window; this answers for every other source
// and for an added track. No widgets; the main window owns one. UI thread.
#include "recordingtelemetry.h"
#include "trackoffsetstore.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TelemetryLoader;

class PlayingTelemetry {
public:
    // storePath: the file that remembers added tracks (TrackOffsetStore).
    explicit PlayingTelemetry(const QString& storePath);
    ~PlayingTelemetry();
    PlayingTelemetry(const PlayingTelemetry&) = delete;
    PlayingTelemetry& operator=(const PlayingTelemetry&) = delete;

    // Called after every change: a delivery, an added track, a nudge.
    void SetChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }
    // The exiftool the next starts ask and how long they wait for it (a seam for tests; the
    // player asks "exiftool" for at most 20 s).
    void SetExiftool(const QString& program, int timeoutMs)
    {
        m_exiftoolProgram = program;
        m_exiftoolTimeoutMs = timeoutMs;
    }

    // A recording starts: what was known of the one before goes, and its
    // telemetry, with the track remembered for it, is read in the background.
    // durationSeconds is the one the slider maps (0 when unknown).
    void Start(const QString& videoPath, double durationSeconds);
    // Nothing plays; a delivery still on its way is dropped.
    void Clear();

    QString Path() const { return m_path; }
    // The delivered telemetry of Path(); null until the first delivery.
    const RecordingTelemetry* Telemetry() const { return m_telemetry.get(); }
    // Nothing more will be delivered for Path().
    bool IsFinal() const { return m_final; }
    // The start's duration, else the container's.
    double DurationSeconds() const;

    // The camera's own track when it is timed (any source but a log); null otherwise.
    const TimedTrack* TimedCameraTrack() const;
    // For every slider position 0..1000, the sample of TimedCameraTrack() whose
    // accelerometer values the strip shows there; empty when it has none.
    const std::vector<int>& StripSamples() const { return m_stripSamples; }

    // The sample shown at slider position k for field, or null. Positions come
    // from the added track where there is one; speeds from the camera, else
    // from the added track; accelerations only from the camera's timed track.
    const TimedSample* SampleAt(int k, TimedSample::Field field) const;
    // The index of SampleAt(k, Position) in the track it comes from (the
    // route the map draws), -1 for none.
    int PositionIndexAt(int k) const;
    // The first slider position that shows the position sample index (or a
    // later one) of PositionTrack(): where a click on its route seeks to. -1
    // for an index the track does not hold.
    int FirstPositionShowing(int index) const;
    // The track the map's route and marker come from: the added one, else the
    // camera's timed track; null when neither has a position.
    const TimedTrack* PositionTrack() const;

    // What the strip says instead of curves, once nothing more is coming.
    // ExiftoolTimedOut: no telemetry, and exiftool, asked for what our
    // readers do not know, gave no answer within its time limit.
    enum class Lack { Nothing, Telemetry, GSensor, ExiftoolTimedOut };
    Lack Missing() const;

    // The playing moment's date and time (the camera's clock, else the added
    // track's UTC); invalid when none is known.
    PlayingClock ClockAt(double seconds) const;

    // Adds the GPS track at trackPath to the playing recording at offset 0
    // and remembers it; the result says why it was not.
    AddedTrackResult AddTrack(const QString& trackPath);
    bool HasAddedTrack() const { return !m_added.empty(); }
    const TimedTrack& AddedTrack() const { return m_added; }
    // The file the added track was read from; empty without one.
    QString AddedTrackPath() const { return HasAddedTrack() ? m_addedPath : QString(); }
    double TrackOffsetSeconds() const { return m_offsetSeconds; }
    // Moves the added track by deltaSeconds (later on the picture for a
    // positive delta) and remembers the offset; false without an added track.
    bool NudgeTrackOffset(double deltaSeconds);
    // Whether the store's file took the last change (false: it lasts this run only).
    bool Remembered() const { return m_remembered; }
    // True once after the start's delivery placed the track remembered for
    // the recording (not one added since): the user is told which track and
    // offset apply, once per start.
    bool TakeRestoredTrack();

private:
    void Delivered(quint64 request, std::shared_ptr<const RecordingTelemetry> telemetry, bool final);
    void Reindex();
    void Changed();

    std::unique_ptr<TelemetryLoader> m_loader;
    TrackOffsetStore m_store;
    std::function<void()> m_changed;

    QString m_path;
    double m_durationSeconds = 0;
    quint64 m_request = 0;
    std::shared_ptr<const RecordingTelemetry> m_telemetry;
    bool m_final = false;
    std::vector<int> m_stripSamples;

    // The added track, placed on the recording with m_offsetSeconds.
    TimedTrack m_added;
    QString m_addedPath;
    std::optional<std::int64_t> m_startUtcMs;
    double m_offsetSeconds = 0;
    bool m_remembered = true;
    bool m_restoredUnsaid = false;
    QString m_exiftoolProgram = QStringLiteral("exiftool");
    int m_exiftoolTimeoutMs = 20000;
};
