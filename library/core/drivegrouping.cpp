#include "drivegrouping.h"

#include <QDateTime>

#include <cmath>

std::optional<double> RecordingTiming::startBy(DriveClockSource source) const
{
    switch (source) {
    case DriveClockSource::Name:
        return nameStartSeconds ? std::optional<double>(double(*nameStartSeconds)) : std::nullopt;
    case DriveClockSource::Container:
        return containerStartSeconds ? std::optional<double>(double(*containerStartSeconds)) : std::nullopt;
    case DriveClockSource::Telemetry:
        return telemetryStartSeconds;
    case DriveClockSource::None:
        break;
    }
    return std::nullopt;
}

DriveClockSource RecordingTiming::firstClock() const
{
    for (const DriveClockSource source : {DriveClockSource::Name, DriveClockSource::Container, DriveClockSource::Telemetry}) {
        if (startBy(source))
            return source;
    }
    return DriveClockSource::None;
}

namespace {

// The calendar day of a start: a camera's own clock as it reads, a GPS clock
// (UTC) in this computer's zone, where the driver's day ends.
qint64 dayOf(double seconds, bool utc)
{
    if (utc)
        return QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)), Qt::UTC).toLocalTime().date().toJulianDay();
    return qint64(std::floor(seconds / 86400.0));
}

}  // namespace

std::optional<DriveClockSource> JoinsDrive(const RecordingTiming& previous, const RecordingTiming& next)
{
    if (previous.kind != RecordingKind::Driving || next.kind != RecordingKind::Driving)
        return std::nullopt;
    // A damaged file without a length (empty, cut before its header) leaves the
    // drive whole when the next one follows it within the longest file a camera cuts.
    const bool passOver = !previous.durationSeconds && previous.damaged;
    if (!previous.durationSeconds && !passOver)
        return std::nullopt;
    for (const DriveClockSource source : {DriveClockSource::Name, DriveClockSource::Container, DriveClockSource::Telemetry}) {
        const std::optional<double> before = previous.startBy(source);
        const std::optional<double> after = next.startBy(source);
        if (!before || !after)
            continue;
        // A UTC clock and a camera's own one are different clocks, though both come from telemetry.
        if (source == DriveClockSource::Telemetry && previous.telemetryClockIsUtc != next.telemetryClockIsUtc)
            return std::nullopt;
        const bool utc = source == DriveClockSource::Telemetry && next.telemetryClockIsUtc;
        if (dayOf(*before, utc) != dayOf(*after, utc))
            return std::nullopt;
        const double gap = *after - (*before + previous.durationSeconds.value_or(0.0));
        if (gap > kDriveJoinSeconds + (passOver ? kLongestRecordingSeconds : 0.0) || gap < -kDriveOverlapSeconds)
            return std::nullopt;
        return source;
    }
    return std::nullopt;
}

std::vector<DriveSpan> GroupDrives(const std::vector<RecordingTiming>& timings)
{
    std::vector<DriveSpan> drives;
    for (int row = 0; row < int(timings.size()); ++row) {
        if (drives.empty() || !JoinsDrive(timings[std::size_t(row - 1)], timings[std::size_t(row)]))
            drives.push_back({row, 0});
        ++drives.back().count;
    }
    return drives;
}
