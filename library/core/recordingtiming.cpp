#include "recordingtiming.h"

#include "channelname.h"
#include "containerclock.h"
#include "drivesummary.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

std::optional<qint64> NameStartSeconds(const QString& fileName)
{
    if (const std::optional<ChannelName> name = ParseChannelName(fileName); name && name->startSeconds)
        return name->startSeconds;
    QString base = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    // Year, month, day, then hour, minute, second, each run kept whole (no
    // digit before or after), with or without separators between them.
    static const QRegularExpression stamp(QStringLiteral(
        R"((?<!\d)((?:19|20)\d{2})[-_]?(\d{2})[-_]?(\d{2})[-_T ]?(\d{2})[-_:]?(\d{2})[-_:]?(\d{2})(?!\d))"));
    QRegularExpressionMatchIterator it = stamp.globalMatch(base);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
        const QTime time(m.capturedView(4).toInt(), m.capturedView(5).toInt(), m.capturedView(6).toInt());
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    }
    return std::nullopt;
}

RecordingTiming ReadRecordingTiming(const QString& path)
{
    RecordingTiming timing;
    timing.kind = RecordingKindOf(path);
    timing.nameStartSeconds = NameStartSeconds(path);
    const ContainerTimes container = ReadContainerTimes(path);
    // The camera's own ASF keeps its clock in its log; what its writer puts in
    // the header is no clock of the drive.
    if (!path.endsWith(QLatin1String(".asf"), Qt::CaseInsensitive))
        timing.containerStartSeconds = container.creationSeconds;
    timing.durationSeconds = container.durationSeconds;
    timing.damaged = container.damaged;
    return timing;
}

bool TimingNeedsTelemetry(const RecordingTiming& timing)
{
    return timing.firstClock() == DriveClockSource::None || !timing.durationSeconds;
}

void AddTelemetryClock(RecordingTiming& timing, const RecordingDigest& digest)
{
    timing.telemetryStartSeconds = digest.clockStartSeconds;
    timing.telemetryClockIsUtc = digest.clockIsUtc;
    if (!timing.durationSeconds && digest.clockSpanSeconds && *digest.clockSpanSeconds > 0)
        timing.durationSeconds = digest.clockSpanSeconds;
}
