#include "cameraclock.h"

namespace {
// Where the record's "YYYY-MM-DD HH:MM:SS.mmm" starts, after "A ".
constexpr std::size_t kStampOffset = 2;
}  // namespace

std::string TelemetryRecordAt(const TelemetrySample& sample, const QDateTime& when)
{
    std::string record = FormatTelemetryRecord(sample);
    const std::string stamp = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    record.replace(kStampOffset, stamp.size(), stamp);
    return record;
}
