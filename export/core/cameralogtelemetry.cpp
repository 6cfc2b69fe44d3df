/*
 * Reads the camera's telemetry log with the shared log reader and presents its passes as clip
 * samples and G-sensor events, timed by SampleSeconds over the video's duration. Read must run
 * first, because it fills the track, the parse report, the text and the record count that Samples,
 * Events and SpanRecords all read. A clip's log is cut from the original bytes pass by pass
 * (CutTelemetryLog). That cut is then parsed again on its own to produce the GPX and CSV written
 * beside it.
 */
#include "cameralogtelemetry.h"

#include "telemetrystrip.h"
#include "trackexport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// Applied to the logged speed when m_recordAsMile is nonzero.
constexpr double kKmhPerMph = 1.609344;

// The pair 0,0 counts as no fix, as do non-finite or out-of-range values; for example (0, 0) and
// (91, 10) both give false.
bool validFix(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && !(latitude == 0 && longitude == 0)
        && std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

// Only spaces, tab, newline, vertical tab, form feed and carriage return count; empty text is
// blank too.
bool blank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

bool CameraLogTelemetry::Read(const QByteArray& logPath, int recordAsMile)
{
    m_path = logPath;
    m_recordAsMile = recordAsMile;
    // Cleared so that a failure leaves the reader's errno rather than an older one.
    errno = 0;
    if (!ReadTelemetryLogText(logPath.constData(), m_text, *m_track, &m_parse))
        return false;
    m_records = m_track->sampleCount;
    // Only a last pass that is both partial and nothing but white space is dropped, such as the
    // empty pass after a final line break; a partial last record with text stays counted.
    if (m_records > 0 && !m_parse.whole[std::size_t(m_records - 1)] && blank(m_text.pass(m_records - 1)))
        --m_records;
    return true;
}

std::vector<ClipSample> CameraLogTelemetry::Samples(double durationSeconds) const
{
    std::vector<ClipSample> samples;
    const TelemetryTrack& t = *m_track;
    for (int i = 0; i < m_records; ++i) {
        // Partial records give no sample, but their index still counts in SampleSeconds, so later
        // samples keep their place in time.
        if (!m_parse.whole[std::size_t(i)])
            continue;
        ClipSample s;
        s.seconds = SampleSeconds(i, t.sampleCount, durationSeconds);
        s.x = t.accelX[i];
        s.y = t.accelY[i];
        s.z = t.accelZ[i];
        s.latitude = t.latitude[i];
        s.longitude = t.longitude[i];
        s.hasFix = validFix(s.latitude, s.longitude);
        s.speedKmh = t.speed[i] * (m_recordAsMile ? kKmhPerMph : 1.0);
        // Empty when the record's text holds no date and time.
        s.clock = RecordDateTime(m_text.pass(i)).value_or(std::string());
        samples.push_back(std::move(s));
    }
    return samples;
}

std::vector<ClipEvent> CameraLogTelemetry::Events(double durationSeconds, const GSensorLimits& limits) const
{
    std::vector<ClipEvent> events;
    const int n = m_track->sampleCount;
    // Gets the whole-record mask. Peak and start sample indices become seconds, and the axis is
    // kept as the first letter of its name.
    for (const GSensorEvent& e : DetectGSensorEvents(*m_track, n, limits, &m_parse.whole)) {
        events.push_back({SampleSeconds(e.peakSample, n, durationSeconds), SampleSeconds(e.startSample, n, durationSeconds),
                          GSensorAxisName(e.axis)[0], e.peakG});
    }
    return events;
}

bool CameraLogTelemetry::WriteSpan(double cutStartSeconds, double clipSeconds, double durationSeconds,
                                   const QByteArray& baseName, const ClipFileWriter& write, QList<QByteArray>* names,
                                   std::string* error) const
{
    const std::string log = SpanRecords(cutStartSeconds, cutStartSeconds + clipSeconds, durationSeconds, true);
    // An empty cut means no whole pass falls in the span.
    if (log.empty()) {
        *error = "The span holds no telemetry record.";
        return false;
    }
    return WriteLogFiles(log, baseName, write, names, error);
}

std::string CameraLogTelemetry::SpanRecords(double fromSeconds, double toSeconds, double durationSeconds,
                                            bool clipEnds) const
{
    // The clip's log starts at the pass the recording shows where the clip's video starts and
    // holds as many passes as the clip lasts at the recording's rate, so the player shows at each
    // moment of the clip the sample the whole recording shows there.
    const double rate = durationSeconds > 0 ? m_track->sampleCount / durationSeconds : 0;
    // Example: 600 passes over 60 s give a rate of 10, so from 12.34 s gives first pass 123; first
    // is held to an existing record.
    const int first = std::clamp(int(std::lround(fromSeconds * rate)), 0, std::max(0, m_records - 1));
    // Continuing the example, a 5 s clip gives round(50) = 50 passes, less one where the clip
    // ends, so 49.
    const int passes = int(std::lround((toSeconds - fromSeconds) * rate)) - (clipEnds ? 1 : 0);
    // A clip's end always keeps at least one pass, even at rate 0 (zero duration); a share before
    // a join point may hold none.
    const int count = clipEnds ? std::max(1, passes) : std::max(0, passes);
    // Held to m_records, so a trailing blank pass is never cut into the clip.
    const int end = std::min(m_records, first + count);
    return CutTelemetryLog(m_text, first, end);
}

bool CameraLogTelemetry::WriteLogFiles(const std::string& log, const QByteArray& baseName, const ClipFileWriter& write,
                                       QList<QByteArray>* names, std::string* error)
{
    TelemetryLogText clip;
    clip.bytes = log;
    auto track = std::make_unique<TelemetryTrack>();
    ClearTelemetryTrack(*track);
    TelemetryParseReport parse;
    // The cut bytes are parsed into a fresh track, with their pass starts, so clip.pass(i) can
    // give each record's text for its date and time.
    ParseTelemetryLog(clip.bytes.data(), clip.bytes.size(), *track, &parse, &clip.passStarts);
    std::vector<std::string> times(std::size_t(track->sampleCount));
    for (int i = 0; i < track->sampleCount; ++i)
        times[std::size_t(i)] = RecordDateTime(clip.pass(i)).value_or(std::string());

    const struct {
        QByteArray name;
        std::string bytes;
    } files[] = {
        {baseName + ".LOG", log},
        {baseName + ".gpx", ExportTrack(*track, parse, TrackFormat::Gpx, &times).text},
        {baseName + ".csv", ExportTrack(*track, parse, TrackFormat::Csv).text},
    };
    // Written in order; the first failure stops, and names then lists only the files already
    // written.
    for (const auto& file : files) {
        if (!write(file.name, QByteArray::fromStdString(file.bytes), error))
            return false;
        names->append(file.name);
    }
    return true;
}
