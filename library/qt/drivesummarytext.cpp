/*
 * Turns a DriveSummary into the record list's texts. Small formatters for the start clock,
 * duration, distance and top speed feed DriveSummaryFigures. DriveSummaryLine wraps those figures
 * with the kind tag, the event mark and an ellipsis while the drive is incomplete.
 * DriveSummaryToolTip lays the same figures out one named line each. The kmh flag picks metric or
 * imperial units for distance and speed alike, and optional figures that are absent are left out
 * rather than shown as zero.
 */
#include "drivesummarytext.h"

#include "playertexts.h"
#include "uitexttable.h"

#include <QStringList>

#include <cmath>

namespace {

// These are the exact factors of the international mile, used to turn metres into miles and km/h
// into mph.
constexpr double kMetresPerMile = 1609.344;
constexpr double kKmhPerMph = 1.609344;
// Between the line's figures.
const QString kDot = QStringLiteral(" \u00b7 ");
// Before the count of events: the amber marks of the slider are triangles too.
const QString kEventMark = QStringLiteral("\u25b2");

}  // namespace

QDateTime DriveStartDateTime(const DriveSummary& summary)
{
    if (!summary.startSeconds)
        return {};
    // Seconds become rounded milliseconds, so 1.0005 s gives 1001 ms. For a UTC clock the result
    // is converted to this computer's zone. Otherwise the same date and time fields are kept, so a
    // camera's wall clock shows unchanged.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*summary.startSeconds * 1000.0)), Qt::UTC);
    return summary.clockIsUtc ? utc.toLocalTime() : QDateTime(utc.date(), utc.time());
}

QString DriveDurationText(double seconds)
{
    // Negative durations show as 0:00. Seconds round to whole: 3723.4 gives h 1, m 2, s 3, so
    // "1:02:03". 302 gives "5:02", with no hour field.
    const qint64 whole = qint64(std::llround(std::max(0.0, seconds)));
    const qint64 h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString DriveDistanceText(double metres, bool kmh)
{
    if (!kmh)
        return QStringLiteral("%1 mi").arg(metres / kMetresPerMile, 0, 'f', 1);
    // In metric, values below 1000 m show as whole metres (849.6 gives "850 m"). Below 100 km one
    // decimal of km is shown (4200 gives "4.2 km"); from there whole km (123456 gives "123 km").
    // Miles keep one decimal, so 800 m gives "0.5 mi".
    if (metres < 1000)
        return QStringLiteral("%1 m").arg(qint64(std::llround(metres)));
    return QStringLiteral("%1 km").arg(metres / 1000.0, 0, 'f', metres < 100000 ? 1 : 0);
}

QString DriveSpeedText(double kmh, bool inKmh)
{
    return inKmh ? QStringLiteral("%1 km/h").arg(qint64(std::llround(kmh)))
                 : QStringLiteral("%1 mph").arg(qint64(std::llround(kmh / kKmhPerMph)));
}

QString DriveSummaryFigures(const DriveSummary& summary, bool kmh)
{
    QStringList parts;
    const QDateTime start = DriveStartDateTime(summary);
    if (start.isValid())
        parts << start.toString(QStringLiteral("HH:mm"));
    // The duration is always present; start, distance and speed appear only when known, so the
    // dot-joined line shrinks instead of showing blanks.
    parts << DriveDurationText(summary.durationSeconds);
    if (summary.distanceMetres)
        parts << DriveDistanceText(*summary.distanceMetres, kmh);
    if (summary.topSpeedKmh)
        parts << DriveSpeedText(*summary.topSpeedKmh, kmh);
    return parts.join(kDot);
}

QString DriveKindTag(const DriveSummary& summary)
{
    switch (summary.kind) {
    case RecordingKind::Event: return PlayerText(kPlayerTextEventRecording);
    case RecordingKind::Parking: return PlayerText(kPlayerTextParkingRecording);
    case RecordingKind::Driving: break;
    }
    return {};
}

QString DriveEventsMark(const DriveSummary& summary)
{
    // The line's mark needs at least one event. The tooltip below lists a count of zero too, and
    // leaves only a negative count out.
    return summary.eventCount > 0 ? kEventMark + u' ' + QString::number(summary.eventCount) : QString();
}

QString DriveSummaryLine(const DriveSummary& summary, bool kmh)
{
    QString line = DriveSummaryFigures(summary, kmh);
    if (const QString tag = DriveKindTag(summary); !tag.isEmpty())
        line = tag + kDot + line;
    if (const QString events = DriveEventsMark(summary); !events.isEmpty())
        line += kDot + events;
    // When complete() is false the drive is still being read, so the line ends in an ellipsis and
    // the tooltip in a reading note.
    if (!summary.complete())
        line += kDot + QStringLiteral("\u2026");
    return line;
}

QString DriveSummaryToolTip(const DriveSummary& summary, bool kmh)
{
    const QString tag = DriveKindTag(summary);
    // The first tooltip line is the kind tag for an event or parking recording, otherwise the
    // count of recordings in the drive.
    QStringList lines{tag.isEmpty() ? PlayerCountText(kPlayerTextDriveOfRecordings, {summary.recordings}) : tag};
    // Files of the drive that play nothing are no recordings of it, but the user should know of them.
    if (summary.damaged > 0)
        lines << PlayerCountText(kPlayerTextDriveDamaged, {summary.damaged});
    // Each named figure becomes its label, a colon and the value, on a line of its own.
    const auto add = [&](int text, const QString& value) { lines << PlayerText(text) + QStringLiteral(": ") + value; };
    const QDateTime start = DriveStartDateTime(summary);
    if (start.isValid())
        add(kPlayerTextDriveStart, start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    add(kPlayerTextDriveDuration, DriveDurationText(summary.durationSeconds));
    if (summary.distanceMetres)
        add(kPlayerTextDriveDistance, DriveDistanceText(*summary.distanceMetres, kmh));
    if (summary.topSpeedKmh)
        add(kPlayerTextDriveTopSpeed, DriveSpeedText(*summary.topSpeedKmh, kmh));
    if (summary.eventCount >= 0)
        add(kPlayerTextDriveEvents, QString::number(summary.eventCount));
    if (!summary.complete())
        lines << PlayerText(kPlayerTextDriveReading);
    return lines.join(u'\n');
}
