/*
 * Lays a drive's recordings end to end on one clock and answers where a moment of that clock
 * falls. The constructor works out each recording's start, duration and gap once, in order, and
 * picks the clock source the drive is grouped by. at() maps a drive moment to a recording and an
 * offset into it. clockSecondsAt() and dateTimeAt() build on at() to add that recording's start on
 * the chosen clock.
 */
#include "drive.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

Drive::Drive(std::vector<DriveRecording> recordings) : m_recordings(std::move(recordings))
{
    double at = 0;
    // Starts are running sums of earlier durations. For durations 60, unknown and 30, the starts
    // are 0, 60 and 60, and the drive ends at 90.
    for (std::size_t i = 0; i < m_recordings.size(); ++i) {
        DriveRecording& r = m_recordings[i];
        r.driveStartSeconds = at;
        // A damaged file plays nothing: the drive runs on from the one before it to the one after.
        r.durationSeconds = r.timing.damaged ? 0.0 : r.timing.durationSeconds.value_or(0.0);
        r.gapBeforeSeconds = 0;
        if (i > 0) {
            const RecordingTiming& before = m_recordings[i - 1].timing;
            // The first pair that joins fixes m_clock. Later pairs still measure their gap on the
            // clock their own join reports.
            if (const auto source = JoinsDrive(before, r.timing)) {
                if (m_clock == DriveClockSource::None)
                    m_clock = *source;
                if (before.durationSeconds)
                    r.gapBeforeSeconds =
                        *r.timing.startBy(*source) - (*before.startBy(*source) + *before.durationSeconds);
            }
        }
        at += r.durationSeconds;
    }
    // No pair joined, for instance a drive of one recording, so the first recording's own first
    // clock is used.
    if (m_clock == DriveClockSource::None && !m_recordings.empty())
        m_clock = m_recordings.front().timing.firstClock();
}

double Drive::durationSeconds() const
{
    return m_recordings.empty() ? 0.0 : m_recordings.back().driveEndSeconds();
}

DrivePosition Drive::at(double driveSeconds) const
{
    if (m_recordings.empty())
        return {};
    // The negated test also sends NaN to the drive's start.
    if (!(driveSeconds > 0))
        return {0, 0.0};
    // The last recording that begins at or before the moment.
    const auto after = std::upper_bound(m_recordings.begin(), m_recordings.end(), driveSeconds,
                                        [](double t, const DriveRecording& r) { return t < r.driveStartSeconds; });
    // With starts 0, 60 and 60, a moment of 60 gives index 2. The zero-length recording at 60 is
    // passed over for the one that actually plays there. Past the end, the last recording is
    // chosen and the offset is clamped to its duration.
    const int index = int(after - m_recordings.begin()) - 1;
    const DriveRecording& r = m_recordings[std::size_t(std::max(index, 0))];
    return {std::max(index, 0), std::clamp(driveSeconds - r.driveStartSeconds, 0.0, r.durationSeconds)};
}

double Drive::driveSeconds(int index, double seconds) const
{
    // An index out of range gives 0. The seconds are not clamped to the recording's duration.
    if (index < 0 || index >= count())
        return 0;
    return m_recordings[std::size_t(index)].driveStartSeconds + seconds;
}

int Drive::indexOf(const QString& path) const
{
    const QString wanted = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // This is a linear search over every channel of every recording, and the first match wins.
    for (int i = 0; i < count(); ++i) {
        for (const CaptureChannel& channel : m_recordings[std::size_t(i)].capture.channels) {
            if (QDir::cleanPath(QFileInfo(channel.file).absoluteFilePath()) == wanted)
                return i;
        }
    }
    return -1;
}

std::optional<double> Drive::clockSecondsAt(double driveSeconds) const
{
    const DrivePosition p = at(driveSeconds);
    // This is reached only for an empty drive, or for a recording with no start on the drive's
    // clock.
    if (p.recording < 0)
        return std::nullopt;
    const std::optional<double> start = m_recordings[std::size_t(p.recording)].timing.startBy(m_clock);
    if (!start)
        return std::nullopt;
    return *start + p.seconds;
}

QDateTime Drive::dateTimeAt(double driveSeconds) const
{
    const std::optional<double> seconds = clockSecondsAt(driveSeconds);
    if (!seconds)
        return {};
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000.0)), Qt::UTC);
    // Only the first recording's telemetryClockIsUtc flag decides the zone for the whole drive.
    const bool gps = m_clock == DriveClockSource::Telemetry && !m_recordings.empty()
                     && m_recordings.front().timing.telemetryClockIsUtc;
    // A camera's own clock keeps no zone: shown as it reads.
    return gps ? utc.toLocalTime() : QDateTime(utc.date(), utc.time());
}
