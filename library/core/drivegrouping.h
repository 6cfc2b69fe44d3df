#pragma once
// Which recordings of a list form one drive. A camera cuts a drive into files
// of one to five minutes; a recording belongs to the drive of the one listed
// before it when it starts within kDriveJoinSeconds of that one's end by the
// camera's clock. A gap, a change of day, or a recording the camera kept
// apart (an event, a parking recording: recordingkind.h) starts a new drive.
// Pure functions of what is known of each recording; recordingtiming.h reads
// that from the files.
#include "recordingkind.h"

#include <QtGlobal>

#include <optional>
#include <vector>

// How far the next recording's start may lie from the end of the one before
// (either way: names keep whole seconds, cameras open the next file a little
// before or after closing the last).
inline constexpr double kDriveJoinSeconds = 5.0;
// How far it may start before that end: a name's whole second either way and the
// camera's brief overlap. More is no continuation but a recording of the same
// moments (a copy, a second camera's file), which would run the drive back in time.
inline constexpr double kDriveOverlapSeconds = 1.5;
// The longest file a camera cuts a drive into: a damaged recording whose length
// no header gives is passed over when the next one starts within this of it.
inline constexpr double kLongestRecordingSeconds = 300.0;

// The clocks a recording's start is known by, in the order they are trusted
// for a comparison: two recordings are compared by the first clock both have,
// since one camera's clocks may disagree by hours (a name in local time, a
// creation time or a GPS clock in UTC).
enum class DriveClockSource {
    None,
    Name,       // the date and time in its name
    Container,  // the container's creation time
    Telemetry,  // its telemetry's clock: GPS UTC, or the camera's log clock
};

struct RecordingTiming {
    // Seconds since 1970 counted as UTC, whatever zone the camera kept.
    std::optional<qint64> nameStartSeconds;
    std::optional<qint64> containerStartSeconds;
    std::optional<double> telemetryStartSeconds;
    // Whether the telemetry's clock is UTC (GPS) rather than the camera's own.
    bool telemetryClockIsUtc = false;
    // How long it plays; nothing when neither the container nor the telemetry says.
    // For a damaged recording, how long its header or telemetry says it was meant to.
    std::optional<double> durationSeconds;
    RecordingKind kind = RecordingKind::Driving;
    // Its file plays nothing (containerclock.h): it still holds its place in
    // the drive, but takes no time on the drive's clock and is no recording of
    // the drive's summary.
    bool damaged = false;

    // The start by one clock; nothing when it is not known by that clock.
    std::optional<double> startBy(DriveClockSource source) const;
    // The first clock it has, None when it has none.
    DriveClockSource firstClock() const;
};

// The clock by which `next` joins the drive of `previous` (listed right
// before it), or nothing when it starts a new drive.
std::optional<DriveClockSource> JoinsDrive(const RecordingTiming& previous, const RecordingTiming& next);

// A run of consecutive rows that form one drive.
struct DriveSpan {
    int firstRow = 0;
    int count = 0;
};

// The drives of a list, in its order: every row belongs to exactly one (a
// recording on its own is a drive of one).
std::vector<DriveSpan> GroupDrives(const std::vector<RecordingTiming>& timings);
