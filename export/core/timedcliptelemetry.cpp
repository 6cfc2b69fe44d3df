#include "timedcliptelemetry.h"

#include "blackvuereader.h"
#include "filenamecodec.h"
#include "recordingtelemetry.h"
#include "timedevents.h"
#include "trackexport.h"
#include "utctime.h"

#include <QFile>

#include <cmath>
#include <fstream>
#include <sys/stat.h>

namespace {

bool nonEmptyFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// A ".gpx" is an NMEA source only when it holds sentences (DDPAI's); a real GPX beside is not one.
bool nmeaSource(const std::string& path)
{
    if (path.size() < 4 || (path.compare(path.size() - 4, 4, ".gpx") != 0 && path.compare(path.size() - 4, 4, ".GPX") != 0))
        return true;
    // Opened by its bytes: QFile would look up a name that is no UTF-8 changed.
    std::ifstream file(path, std::ios::binary);
    char first = 0;
    return file.get(first) && first == '$';
}

// The sidecars a sidecar source was read from, for the report's list of sources; an embedded
// track comes from the video itself, which the report lists already.
QList<QByteArray> sidecarsOf(const std::string& video, TelemetrySource source)
{
    std::vector<std::string> candidates;
    if (source == TelemetrySource::BlackVue) {
        for (const std::string& base : BlackVueReader::SidecarBases(video))
            candidates.insert(candidates.end(), {base + ".gps", base + ".3gf"});
    } else if (source == TelemetrySource::Nmea) {
        const std::string stem = video.substr(0, video.rfind('.'));
        candidates = {stem + ".NMEA", stem + ".nmea", stem + ".gpx", stem + ".GPX"};
    } else if (source == TelemetrySource::Srt) {
        const std::string stem = video.substr(0, video.rfind('.'));
        candidates = {stem + ".SRT", stem + ".srt"};
    }
    QList<QByteArray> files;
    for (const std::string& path : candidates) {
        if (nonEmptyFile(path) && (source != TelemetrySource::Nmea || nmeaSource(path))) {
            files.append(QByteArray::fromStdString(path));
            if (source == TelemetrySource::Nmea || source == TelemetrySource::Srt)
                break;  // the reader takes the first of the spellings
        }
    }
    return files;
}

}  // namespace

std::unique_ptr<TimedClipTelemetry> TimedClipTelemetry::Open(const QByteArray& recording,
                                                             const std::function<bool()>& cancelled,
                                                             bool* exiftoolTimedOut)
{
    // The same choice of source as the player's, exiftool included: a clip's telemetry is what
    // the player showed for the recording.
    RecordingTelemetryOptions options;
    options.useExiftool = true;
    options.cancelled = cancelled;
    RecordingTelemetry telemetry;
    const QString video = DecodeFileName(recording);
    const bool found = ReadRecordingTelemetry(video, telemetry, options);
    if (exiftoolTimedOut)
        *exiftoolTimedOut = telemetry.exiftoolTimedOut;
    if (!found || telemetry.track.empty()
        || telemetry.track.source == TelemetrySource::Log)
        return nullptr;
    QList<QByteArray> sources = sidecarsOf(recording.toStdString(), telemetry.track.source);
    return std::make_unique<TimedClipTelemetry>(std::move(telemetry.track), std::move(sources));
}

TimedClipTelemetry::TimedClipTelemetry(TimedTrack track, QList<QByteArray> sourceFiles)
    : m_track(std::move(track)), m_sources(std::move(sourceFiles))
{
    m_track.sortByTime();
}

std::vector<ClipSample> TimedClipTelemetry::Samples(double) const
{
    // A source's values come at rates of their own (a GPS fix a second, an accelerometer at
    // 200 Hz): each moment carries every value the player shows there, the last one of its
    // kind at or before it, so the report's curves and the phone copy never drop to zero
    // between fixes.
    std::vector<ClipSample> out;
    const auto& samples = m_track.samples();
    out.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = samples[i].seconds;
        if (i + 1 < samples.size() && samples[i + 1].seconds == t)
            continue;  // one moment, one sample: the last of those sharing the time
        ClipSample c;
        c.seconds = t;
        if (const int a = m_track.indexAt(t, TimedSample::Accel); a >= 0) {
            const TimedSample& s = samples[std::size_t(a)];
            c.x = s.accelX;
            c.y = s.accelY;
            c.z = s.accelZ;
        }
        if (const int p = m_track.indexAt(t, TimedSample::Position); p >= 0) {
            c.latitude = samples[std::size_t(p)].latitude;
            c.longitude = samples[std::size_t(p)].longitude;
            c.hasFix = true;
        }
        if (const int v = m_track.indexAt(t, TimedSample::Speed); v >= 0)
            c.speedKmh = samples[std::size_t(v)].speed;
        if (const int u = m_track.indexAt(t, TimedSample::Utc); u >= 0) {
            const TimedSample& s = samples[std::size_t(u)];
            std::string iso = FormatUtcIso(s.utcMs + std::int64_t(std::llround((t - s.seconds) * 1000.0)));
            if (!iso.empty() && iso.back() == 'Z')
                iso.pop_back();  // the zone travels in clockIsUtc
            c.clock = std::move(iso);
            c.clockIsUtc = true;
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<ClipEvent> TimedClipTelemetry::Events(double, const GSensorLimits& limits) const
{
    std::vector<ClipEvent> events;
    const auto& samples = m_track.samples();
    for (const GSensorEvent& e : DetectTimedEvents(m_track, limits)) {
        events.push_back({samples[std::size_t(e.peakSample)].seconds, samples[std::size_t(e.startSample)].seconds,
                          GSensorAxisName(e.axis)[0], e.peakG});
    }
    return events;
}

bool TimedClipTelemetry::WriteSpan(double cutStartSeconds, double clipSeconds, double, const QByteArray& baseName,
                                   const ClipFileWriter& write, QList<QByteArray>* names, std::string* error) const
{
    // Timed from the clip's first frame, so the clip's own player places them where they were.
    const TimedTrack span = SliceTimedTrack(m_track, cutStartSeconds, cutStartSeconds + clipSeconds);
    // A span the source has no sample in (a GPS that had not yet found its fix) still makes a
    // clip; it just has no route to go with it.
    if (span.empty())
        return true;
    std::vector<std::pair<QByteArray, std::string>> files;
    if (span.has(TimedSample::Position))
        files.emplace_back(baseName + ".gpx", ExportTimedTrack(span, TrackFormat::Gpx).text);
    files.emplace_back(baseName + ".csv", FormatSamplesCsv(span));
    for (const auto& [name, bytes] : files) {
        if (!write(name, QByteArray::fromStdString(bytes), error))
            return false;
        names->append(name);
    }
    return true;
}
