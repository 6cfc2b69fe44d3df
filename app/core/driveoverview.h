#pragma once
// The whole drive beside the playing recording: its telemetry on the drive's
// clock (ReadDriveTrack, each recording's read once) and its G-sensor events,
// read on a worker thread once per drive, for the drive bar's marks, the
// map's route and Page Down / Page Up past the playing recording's events.
// QtCore only; owned by the main window, used on the UI thread (the worker
// only reads files and hands its result over).
#include "drive.h"
#include "drivetrack.h"
#include "gsensorevents.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// A G-sensor event of the drive, placed in the recording it lies in.
class QThread;

struct DriveEvent {
    int recording = -1;        // index in the drive
    double startSeconds = 0;   // its first sample, seconds into that recording
    double driveSeconds = 0;   // the same on the drive's clock
    GSensorEvent event;        // samples index the drive's track
    int number = 0;            // 1-based among its recording's events
    int count = 0;             // its recording's events
};

class DriveOverview {
public:
    DriveOverview();
    ~DriveOverview();
    DriveOverview(const DriveOverview&) = delete;
    DriveOverview& operator=(const DriveOverview&) = delete;

    // Called when a drive's telemetry has been read.
    void SetChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }

    // Starts reading a drive of more than one recording, unless it is the one
    // read (or being read) already; a drive of one is nothing to add to the
    // recording's own. recordAsMile: the speed unit of the camera's logs.
    void Load(const Drive& drive, int recordAsMile);
    // Forgets the drive; a read still under way is dropped.
    void Clear();

    const Drive& CurrentDrive() const { return m_drive; }
    // The drive's telemetry on its clock, null until read.
    const DriveTrack* Track() const { return m_track.get(); }
    const std::vector<DriveEvent>& Events() const { return m_events; }

    // The events of a drive's track: each with its recording, its place in
    // it and its number among that recording's; limits as the first
    // recording's folder's settings give them. Any thread.
    static std::vector<DriveEvent> FindEvents(const Drive& drive, const DriveTrack& track, const GSensorLimits& limits);
    // The samples of the drive's track that came from recording `index`, their
    // times counted from that recording's start (what its own route is drawn
    // from). Any thread.
    static TimedTrack RecordingTrack(const Drive& drive, const DriveTrack& track, int index);

private:
    Drive m_drive;
    std::shared_ptr<const DriveTrack> m_track;
    std::vector<DriveEvent> m_events;
    std::function<void()> m_changed;
    // Deliveries come through this object's thread, the UI thread; a read
    // whose number is no longer the current one is dropped.
    QObject m_relay;
    quint64 m_request = 0;
    std::shared_ptr<std::atomic<quint64>> m_current;
    QList<QThread*> m_workers;
};
