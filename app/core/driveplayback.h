#pragma once
// The drive that plays: the drive of the playing recording and the one a
// continuous play goes on into, the playing recording by its place in that
// drive, the drive's clock and where a moment of it lands, and what plays next
// (a capture with its cameras' start offsets, read once). On the player's side
// it is the one writer of the record list model's current-record values.
// Owned by the playback session; views follow its change callback. UI thread
// only, like the record list model it reads.
//
// A drive is taken from the list's own background grouping when the list has
// grouped the recording's rows, and grouped here (reading the headers of that
// drive's recordings only) while it has not: one grouping, not two.
#include "captureclock.h"
#include "continuousplay.h"
#include "drive.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class DrivePlayback {
public:
    // The list's grouping of the drive that holds a path (a full path of any
    // camera's file); nothing while the list has not grouped it.
    using GroupingSource = std::function<std::optional<Drive>(const QString& path)>;
    // Called when the playing recording changes; driveChanged when the drive
    // it belongs to changed with it.
    using ChangedCallback = std::function<void(bool driveChanged)>;

    // Where a moment of the drive lands.
    struct Landing {
        int index = -1;        // the recording's place in the drive; -1: nowhere
        double seconds = 0.0;  // into that recording
        QString path;          // its row's file (the front), a full path
        int row = -1;          // its row of the list; -1 when the list does not hold it
        bool playing = false;  // it is the playing recording
    };
    // The capture that plays after the playing one in a continuous drive.
    struct NextCapture {
        QString path;  // its row's file, a full path
        int row = -1;
        RecordCapture capture;               // files as full paths
        std::vector<ChannelOffset> offsets;  // one per camera, in its order
    };

    DrivePlayback() = default;

    void SetGroupingSource(GroupingSource source) { m_grouping = std::move(source); }
    void SetChangedCallback(ChangedCallback changed) { m_changed = std::move(changed); }

    // A recording starts: its drive is kept, taken from the one waiting next,
    // or found; CurrentRecordName becomes path. Opened by a jump inside the
    // drive (not by the list), its row becomes the list's current one too.
    void Begin(const QString& path, bool jumpedTo = false);
    // The next capture carries on from the playing one (a hand-over): it
    // plays, and its row is the list's current record.
    void HandOver(const NextCapture& next);
    // The playing recording's row becomes the list's current one, so that
    // the list's Next opens the row after it.
    void MakePlayingRowCurrent();

    QString Path() const { return m_path; }
    const Drive& Current() const { return m_drive; }
    // The drive that continuous play goes on into when it is another.
    const Drive& Next() const { return m_nextDrive; }
    // The playing recording's place in the drive; -1 when none plays.
    int Index() const { return m_index; }
    // The list's row of the playing recording: the current row when it holds
    // it (the user may have previewed another since), else the row found at
    // the start; -1 when the list no longer holds it.
    int Row() const;

    // `seconds` into the playing recording on the drive's clock.
    double DriveSeconds(double seconds) const;
    // Where a moment of the drive lands (clamped to the drive).
    Landing LandAt(double driveSeconds) const;
    // The recording before the playing one in the drive; index -1 when it is the first.
    Landing Previous() const;

    // The cameras of a recording: the drives' value when one holds it, else the list's.
    RecordCapture CaptureOf(const QString& path) const;
    // The cameras' start offsets of a capture, read from its files' headers
    // once per capture.
    const std::vector<ChannelOffset>& OffsetsOf(const RecordCapture& capture) const;
    // The list's row whose file is path (a full path); -1 when none.
    int RowOf(const QString& path) const;
    // The row continuous play goes on into after the playing one, passing
    // over as many rows as asked; -1 when none.
    int NextRow(const ContinuousPlay& continuous, int passingOver = 0) const;
    // The next row becomes the list's current one, so that the list's Next
    // opens the row after it (the next recording cannot play).
    void PassOverNext(const ContinuousPlay& continuous);
    // The row after the playing one, when continuous play goes on there; its
    // drive is found now when it is another, not at the hand-over.
    std::optional<NextCapture> UpNext(const ContinuousPlay& continuous);
    // Whether the next row's engines are to be opened now.
    bool ShouldPrepareNext(const ContinuousPlay& continuous, double seconds, double durationSeconds, double rate,
                           double leadSeconds) const;
    // Whether next is still what continuous play goes on into (the list may
    // have been loaded anew, or the switch turned off).
    bool IsUpNext(const ContinuousPlay& continuous, const QString& path) const;
private:
    Drive driveOf(const QString& path) const;
    bool rowPlays(int row) const;
    int findRow() const;
    // Puts path in its drive and tells the views.
    void play(const QString& path);
    void anticipate(const QString& path);

    GroupingSource m_grouping;
    ChangedCallback m_changed;
    QString m_path;
    int m_index = -1;
    int m_row = -1;
    bool m_driveChanged = false;
    Drive m_drive;
    Drive m_nextDrive;
    // Keyed by the front's full path; dropped with the drive that held it.
    mutable std::map<QString, std::vector<ChannelOffset>> m_offsets;
};
