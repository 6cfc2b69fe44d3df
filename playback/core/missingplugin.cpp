#include "missingplugin.h"

#include <QSet>

namespace {

// "decoder-video/x-h265, profile=(string)main" from the whole detail: its
// last '|' field, without the caps' fields.
QString partOf(const QString& installerDetail)
{
    QString part = installerDetail.section(u'|', -1).trimmed();
    const qsizetype comma = part.indexOf(u',');
    if (comma >= 0)
        part.truncate(comma);
    return part.trimmed().toLower();
}

struct Provider {
    const char* part;
    const char* package;
};

// Demuxers by container; decoders fall through to libav.
constexpr Provider kProviders[] = {
    {"decoder-video/quicktime", "gstreamer1.0-plugins-good"},
    {"decoder-video/x-matroska", "gstreamer1.0-plugins-good"},
    {"decoder-video/webm", "gstreamer1.0-plugins-good"},
    {"decoder-video/mpegts", "gstreamer1.0-plugins-bad"},
    {"decoder-video/x-ms-asf", "gstreamer1.0-plugins-ugly"},
    {"decoder-application/x-id3", "gstreamer1.0-plugins-good"},
};

}  // namespace

QString DebianPackageForMissingPlugin(const QString& installerDetail)
{
    const QString part = partOf(installerDetail);
    for (const Provider& provider : kProviders)
        if (part == QLatin1String(provider.part))
            return QLatin1String(provider.package);
    return QStringLiteral("gstreamer1.0-libav");
}

namespace {

// The parts reported in this run; UI thread only.
QSet<QString>& reportedParts()
{
    static QSet<QString> reported;
    return reported;
}

}  // namespace

bool FirstReportOfMissingPlugin(const QString& installerDetail)
{
    const QString part = partOf(installerDetail);
    if (reportedParts().contains(part))
        return false;
    reportedParts().insert(part);
    return true;
}

void ForgetMissingPluginReports()
{
    reportedParts().clear();
}
