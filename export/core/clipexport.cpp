#include "clipexport.h"

#include "addedtrackcliptelemetry.h"
#include "burnedinmp4.h"
#include "carddestination.h"
#include "channelclip.h"
#include "channelsource.h"
#include "clipcutter.h"
#include "clipreport.h"
#include "cliptelemetry.h"
#include "devicesettings.h"
#include "filebytes.h"
#include "filenamecodec.h"
#include "framegrabber.h"
#include "maplanguage.h"
#include "privacyscan.h"
#include "stagingfolder.h"
#include "uitexttable.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A span may end this far past the duration the demuxer reports (rounding of typed seconds).
constexpr double kDurationSlack = 0.05;
// The shortest span, as for an event's.
constexpr double kMinimumSpan = 0.1;
// How far a cut's video may end short of the span's end: the last frame's own length.
constexpr double kEndTolerance = 0.1;
// A video that reaches this close to its container's duration is complete (its sound may run on).
constexpr double kCompleteSlack = 0.5;
// The largest camera settings file taken along.
constexpr qint64 kSettingsFileLimit = 1 << 20;

// Shares of the whole job, for one progress fraction across the steps.
struct Weights {
    double scan = 0.08, cut = 0.42, channels = 0.0, log = 0.05, blur = 0.0, mp4 = 0.0, report = 0.15;
};

QByteArray bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// One sentence that ends in exactly one period.
std::string sentence(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text.empty() ? text : text + ".";
}

int languageIndex(const std::string& code)
{
    QString wanted = QString::fromStdString(code).toLower().replace('_', '-');
    if (wanted == "no" || wanted == "nb")
        wanted = "nn";
    if (wanted == "zh")
        wanted = "zh-cn";
    for (int i = 0; i < kMapLanguageCount; ++i)
        if (wanted == QLatin1String(MapLanguageCode(i)))
            return i;
    return 0;
}

// mkdir -p on bytes.
bool makePath(const QByteArray& path)
{
    if (filebytes::IsFolder(path))
        return true;
    const QByteArray parent = filebytes::Folder(path);
    if (parent != path && !makePath(parent))
        return false;
    return ::mkdir(path.constData(), 0777) == 0 || (errno == EEXIST && filebytes::IsFolder(path));
}

// The account that runs the export: "login (Full Name)".
QString accountName()
{
    // The reentrant lookup: the player runs exports on a worker thread.
    passwd record {};
    passwd* entry = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &record, buffer, sizeof buffer, &entry) != 0 || !entry)
        return QString::number(::geteuid());
    QString name = QString::fromLocal8Bit(entry->pw_name);
    const QString full = QString::fromLocal8Bit(entry->pw_gecos ? entry->pw_gecos : "").section(',', 0, 0).trimmed();
    if (!full.isEmpty() && full != name)
        name += " (" + full + ")";
    return name;
}

QString signedG(double g)
{
    const QString magnitude = QString::number(std::fabs(g), 'f', 2);
    if (magnitude == "0.00")
        return magnitude;
    return (g < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + magnitude;
}

class Job {
public:
    Job(const ClipExportRequest& request, const ClipTelemetry* telemetry, bool findTelemetry,
        const ClipExportProgress& progress)
        : m_request(request), m_progress(progress), m_telemetry(telemetry), m_findTelemetry(findTelemetry)
    {
    }

    ClipExportResult run();

private:
    bool fail(int code, const std::string& text)
    {
        m_result.exitCode = code;
        m_result.error = sentence(text);
        return false;
    }
    // Reports progress of a step (fraction 0..1 of that step); false once cancelled.
    bool step(double base, double weight, double fraction, const char* stage)
    {
        if (m_cancelled)
            return false;
        m_stage = stage;
        if (m_progress && !m_progress(std::clamp(base + weight * fraction, 0.0, 1.0), stage)) {
            m_cancelled = true;
            fail(kClipExportCancelled, "The export was cancelled; nothing was written.");
            return false;
        }
        return true;
    }
    bool prepare();
    void checkChannels();
    bool probe();
    bool resolveSpan();
    bool checkDestination();
    bool scanSpan();
    bool placeFiles();
    bool cutVideo();
    bool cutChannels();
    void describeChannels(ClipReportData& data);
    bool writeTelemetry();
    void writePhoneCopy();
    bool drawReport(QByteArray* pdf);
    // The other cameras the phone copy shows (their clips were cut), with their index in the request.
    std::vector<std::pair<BurnInCamera, std::size_t>> phoneCopyCameras() const;
    // The plan the blurred copy follows: the request's, else found and followed now. False when it
    // could not be had (said in phoneCopyError) or on a cancel.
    bool planBlur();
    bool writeReport();
    bool moveIntoPlace();
    // The event that names the span (the one asked for, or the strongest in the span), or -1.
    int namingEvent() const;

    const ClipExportRequest& m_request;
    const ClipExportProgress& m_progress;
    ClipExportResult m_result;
    bool m_cancelled = false;
    const char* m_stage = "scan";  // the stage reported last
    Weights m_weights;
    double m_at = 0;  // progress at the start of the running step
    qint64 m_started = 0;

    QByteArray m_recording;  // absolute, as bytes
    QByteArray m_suffix;     // the recording's extension
    const ClipTelemetry* m_telemetry = nullptr;
    bool m_findTelemetry = true;
    std::unique_ptr<ClipTelemetry> m_ownTelemetry;
    std::unique_ptr<AddedTrackClipTelemetry> m_addedTelemetry;  // over m_ownTelemetry or the caller's
    std::vector<ClipSample> m_samples;
    std::vector<ClipEvent> m_events;
    QByteArray m_settingsPath;  // the card's setup.ini (or setup.bak), if any
    QByteArray m_settingsBytes;
    DeviceSettings m_device;
    int m_recordAsMile = 1;

    double m_duration = 0;   // of the source, seconds
    CutScan m_scan;
    // The scan that told the duration, when it was already the span's (given by its times).
    std::optional<CutScan> m_earlyScan;
    double m_earlyFrom = 0, m_earlyTo = 0;
    double m_moment = 0;
    int m_momentEvent = -1;   // index into m_events of the event the report names

    QByteArray m_clipName;
    QByteArray m_destination;  // --out folder, or the clips folder a folder of its own goes into
    bool m_ownFolder = false;  // the clip gets a folder of its own (default location)
    StagingFolder m_staging;
    QList<QByteArray> m_files;  // file names in staging, in the order written
    // The other cameras whose files passed the checks, each by its real path, in the request's order.
    std::vector<ClipExportChannel> m_channels;
    std::vector<std::size_t> m_channelIndex;  // each of m_channels' index in the request
    // The other cameras' clips: their names in staging (in m_channels' order) and what was cut.
    QList<QByteArray> m_channelNames;
    std::vector<ChannelClipResult> m_channelClips;
    double m_clipSeconds = 0;
    bool m_phoneCopy = false;  // asked for, or blurred
    std::shared_ptr<const PrivacyPlan> m_blurPlan;
};

bool Job::prepare()
{
    const QByteArray given = bytes(m_request.recording);
    if (given.isEmpty())
        return fail(kClipExportMissing, "Name the recording to export.");
    m_recording = filebytes::Absolute(given);
    struct stat st {};
    if (::stat(m_recording.constData(), &st) != 0)
        return fail(kClipExportMissing, "The recording " + m_request.recording + " does not exist.");
    if (!S_ISREG(st.st_mode) || ::access(m_recording.constData(), R_OK) != 0)
        return fail(kClipExportMissing, "The recording " + m_request.recording + " is not a readable file.");
    if (!ClipCutter::SupportsContainer(m_recording.toStdString()))
        return fail(kClipExportBadRequest, "Only .asf, .mp4, .mov, .mkv and .ts recordings can be exported.");
    checkChannels();
    const QByteArray name = filebytes::FileName(m_recording);
    m_suffix = name.mid(name.lastIndexOf('.') + 1);

    // The log's speed unit comes with the request: the export may run on a worker, which reads
    // no settings of the player's.
    m_recordAsMile = m_request.recordAsMile ? 1 : 0;
    if (m_findTelemetry) {
        std::string why;
        bool timedOut = false;
        // exiftool may be asked, for up to its time limit: a cancel or a signal ends it at once.
        m_ownTelemetry = OpenClipTelemetry(m_recording, m_recordAsMile, &why,
                                           [this] { return !step(0, 0, 0, "scan"); }, &timedOut);
        if (m_cancelled)
            return false;
        if (!why.empty())
            return fail(kClipExportMissing, why);
        if (timedOut)
            m_result.telemetryNote = "exiftool gave no answer within 20 s, so the clip goes without telemetry.";
        m_telemetry = m_ownTelemetry.get();
    }
    if (!m_request.addedTrack.empty()) {
        std::string why;
        m_addedTelemetry = AddedTrackClipTelemetry::Open(m_telemetry, m_recording, bytes(m_request.addedTrack),
                                                         m_request.addedTrackOffsetSeconds, &why);
        if (!m_addedTelemetry)
            return fail(kClipExportMissing, why);
        m_telemetry = m_addedTelemetry.get();
    }
    // The camera's settings: its event limits, and a copy goes with the clip.
    m_settingsPath = filebytes::FindCameraSettings(filebytes::Folder(m_recording));
    if (!m_settingsPath.isEmpty()) {
        if (const auto text = filebytes::Read(m_settingsPath, kSettingsFileLimit)) {
            m_settingsBytes = *text;
            ParseDeviceSettings(m_settingsBytes, m_device);
        } else {
            m_settingsPath.clear();
        }
    }
    return true;
}

// Every other camera's file is checked before any work, as the front's is; one that fails is
// left out with one sentence, and the front's export goes on.
void Job::checkChannels()
{
    m_channels.clear();
    m_channelIndex.clear();
    for (std::size_t index = 0; index < m_request.channels.size(); ++index) {
        const ClipExportChannel& channel = m_request.channels[index];
        const ChannelSource source = CheckChannelSource(channel, m_recording);
        if (!source.note.empty())
            m_result.channelNotes.push_back(source.note);
        if (source.path.empty()) {
            ++m_result.camerasLeftOut;
            continue;
        }
        ClipExportChannel checked = channel;
        checked.recording = source.path;
        m_channels.push_back(checked);
        m_channelIndex.push_back(index);
    }
}

bool Job::probe()
{
    std::string why;
    // A span given by its times is scanned now, the scan telling the duration too, so the source
    // is read once less; an event's span is known only once the duration is. A span that proves
    // to lie outside the recording is refused after this scan, as before.
    const bool spanGiven = !m_request.event && m_request.from && m_request.to && std::isfinite(*m_request.from)
        && std::isfinite(*m_request.to) && *m_request.from >= 0 && *m_request.from < *m_request.to;
    const double from = spanGiven ? *m_request.from : 0;
    const double to = spanGiven ? *m_request.to : 0;
    const auto probe = ClipCutter::Scan(m_recording.toStdString(), from, to,
                                        [&](double f) { return !spanGiven || step(0, m_weights.scan, f, "scan"); },
                                        &why);
    if (!probe)
        return m_cancelled ? false : fail(kClipExportFailed, why);
    if (spanGiven) {
        m_earlyScan = *probe;
        m_earlyFrom = from;
        m_earlyTo = to;
    }
    if (!probe->hasVideo)
        return fail(kClipExportFailed, "The recording holds no video.");
    m_duration = probe->durationSeconds;
    if (m_duration <= 0)
        return fail(kClipExportFailed, "The recording's duration cannot be read.");
    if (m_telemetry) {
        m_samples = m_telemetry->Samples(m_duration);
        m_events = m_telemetry->Events(m_duration, {m_device.G_LIMITX, m_device.G_LIMITY, m_device.G_LIMITZ});
    }
    return true;
}

bool Job::resolveSpan()
{
    double from = 0, to = 0;
    if (m_request.event) {
        const int n = *m_request.event;
        if (!m_telemetry)
            return fail(kClipExportBadRequest, "The recording has no telemetry, so no G-sensor events; give the span "
                                               "with --from and --to.");
        if (n < 1 || n > int(m_events.size())) {
            return fail(kClipExportBadRequest, "The recording has " + std::to_string(m_events.size())
                            + " G-sensor event" + (m_events.size() == 1 ? "" : "s") + "; there is no event "
                            + std::to_string(n) + ".");
        }
        if (!std::isfinite(m_request.before) || !std::isfinite(m_request.after) || m_request.before < 0
            || m_request.after < 0)
            return fail(kClipExportBadRequest, "--before and --after must be seconds, not negative.");
        m_momentEvent = n - 1;
        m_moment = m_events[std::size_t(n - 1)].seconds;
        from = std::max(0.0, m_moment - m_request.before);
        to = std::min(m_duration, m_moment + m_request.after);
        if (to - from < kMinimumSpan)
            return fail(kClipExportBadRequest, "The span around the event is empty; give --before or --after some seconds.");
    } else {
        if (!m_request.from || !m_request.to)
            return fail(kClipExportBadRequest, "Give the span as --from SECONDS --to SECONDS, or an event with --event N.");
        from = *m_request.from;
        to = *m_request.to;
        if (!std::isfinite(from) || !std::isfinite(to) || from >= to)
            return fail(kClipExportBadRequest, "The span's start (" + FormatSeconds(from).toStdString()
                            + " s) must lie before its end (" + FormatSeconds(to).toStdString() + " s).");
        if (from < 0 || to > m_duration + kDurationSlack)
            return fail(kClipExportBadRequest, "The span " + FormatSeconds(from).toStdString() + "–"
                            + FormatSeconds(to).toStdString() + " s lies outside the recording, which lasts "
                            + FormatSeconds(m_duration).toStdString() + " s.");
        to = std::min(to, m_duration);
        if (to - from < kMinimumSpan - 1e-9)
            return fail(kClipExportBadRequest, "The span must last at least 0.1 s.");
    }
    m_result.from = from;
    m_result.to = to;
    return true;
}

bool Job::checkDestination()
{
    if (m_request.outDir.empty()) {
        m_destination = filebytes::Absolute(bytes(m_request.clipsFolder.empty() ? DefaultClipsFolder()
                                                                                : m_request.clipsFolder));
        m_ownFolder = true;
    } else {
        m_destination = filebytes::Absolute(bytes(m_request.outDir));
    }
    if (const auto why = RefusedDestination(m_destination, m_recording))
        return fail(kClipExportBadRequest, *why);
    return true;
}

bool Job::scanSpan()
{
    std::string why;
    const double at = m_at;
    const bool scanned = m_earlyScan && m_earlyFrom == m_result.from && m_earlyTo == m_result.to;
    const auto scan = scanned ? std::move(m_earlyScan)
                              : ClipCutter::Scan(m_recording.toStdString(), m_result.from, m_result.to,
                                                 [&](double f) { return step(at, m_weights.scan, f, "scan"); }, &why);
    if (!scan)
        return m_cancelled ? false : fail(kClipExportFailed, why);
    m_scan = *scan;
    m_at += m_weights.scan;
    // What the file really holds: a recording cut short (a card pulled while writing) has less
    // video than its header says.
    if (m_scan.endOfData && m_scan.videoEndSeconds < m_result.to - kEndTolerance) {
        const double end = m_scan.videoEndSeconds;
        const bool complete = end >= m_duration - kCompleteSlack;
        const std::string holds = "The recording holds video only up to " + FormatSeconds(end).toStdString()
            + " s" + (complete ? "" : " (though it says it lasts " + FormatSeconds(m_duration).toStdString()
                                           + " s: the file may be cut short)");
        if (!complete && !m_request.event)
            return fail(kClipExportBadRequest, holds + ", so the span " + FormatSeconds(m_result.from).toStdString()
                            + "–" + FormatSeconds(m_result.to).toStdString() + " s lies past its end.");
        if (m_request.event && m_moment > end)
            return fail(kClipExportBadRequest, holds + "; event " + std::to_string(*m_request.event) + " at "
                            + FormatSeconds(m_moment).toStdString() + " s lies past it.");
        m_result.to = std::floor(end * 10) / 10;
        if (m_result.to - m_result.from < kMinimumSpan - 1e-9)
            return fail(kClipExportBadRequest, holds + "; the span lies past it.");
    }
    m_result.cutStart = m_scan.keyFrameSeconds;
    return true;
}

int Job::namingEvent() const
{
    if (m_momentEvent >= 0)
        return m_momentEvent;
    int strongest = -1;
    for (int i = 0; i < int(m_events.size()); ++i) {
        const ClipEvent& e = m_events[std::size_t(i)];
        if (e.seconds < m_result.from || e.seconds > m_result.to)
            continue;
        if (strongest < 0 || std::fabs(e.peakG) > std::fabs(m_events[std::size_t(strongest)].peakG))
            strongest = i;
    }
    return strongest;
}

bool Job::placeFiles()
{
    m_clipName = bytes(ClipName(m_recording.toStdString(), m_result.from, m_result.to));
    // Two cameras of one role get their clips numbered.
    m_channelNames.clear();
    for (const ClipExportChannel& channel : m_channels) {
        QByteArray name = ChannelClipName(m_clipName, channel);
        const QByteArray plain = name;
        for (int n = 2; m_channelNames.contains(name) || name == m_clipName + "." + m_suffix; ++n) {
            const qsizetype dot = plain.lastIndexOf('.');
            name = plain.left(dot) + "-" + QByteArray::number(n) + plain.mid(dot);
        }
        m_channelNames << name;
    }
    const QByteArray parent = m_destination;
    if (!makePath(parent))
        return fail(kClipExportFailed, "The folder " + parent.toStdString() + " cannot be made: "
                        + filebytes::Reason(errno) + ".");
    if (!m_ownFolder) {
        QList<QByteArray> names = {m_clipName + "." + m_suffix};
        if (m_telemetry)
            names << m_clipName + ".LOG" << m_clipName + ".gpx" << m_clipName + ".csv";
        if (m_phoneCopy)
            names << m_clipName + "-overlay.mp4";
        if (m_request.report)
            names << m_clipName + "-report.pdf";
        names << m_channelNames;
        for (const QByteArray& name : names) {
            struct stat st {};
            if (::lstat(filebytes::Join(parent, name).constData(), &st) == 0)
                return fail(kClipExportFailed, "The folder " + parent.toStdString() + " already holds "
                                + name.toStdString() + "; nothing was written.");
        }
        const QByteArray settings = filebytes::Join(parent, "setup.ini");
        if (!m_settingsBytes.isEmpty() && filebytes::Size(settings) >= 0
            && filebytes::Read(settings, kSettingsFileLimit) != std::optional<QByteArray>(m_settingsBytes))
            return fail(kClipExportFailed, "The folder " + parent.toStdString()
                            + " already holds another card's setup.ini; nothing was written.");
    }
    // A working folder left by an export that was killed goes now.
    StagingFolder::RemoveStale(parent, m_started);
    std::string why;
    if (!m_staging.Create(parent, &why))
        return fail(kClipExportFailed, why);
    return true;
}

bool Job::cutVideo()
{
    std::string why;
    const QByteArray name = m_clipName + "." + m_suffix;
    const double at = m_at;
    bool cancelled = false;
    if (!ClipCutter::Cut(m_recording.toStdString(), m_scan, m_result.to, m_staging.FilePath(name).toStdString(),
                         [&](double f) { return step(at, m_weights.cut, f, "cut"); }, &why, &cancelled))
        return m_cancelled ? false : fail(kClipExportFailed, why);
    if (!m_staging.Seal(name, &why))
        return fail(kClipExportFailed, why);
    // Read back what was written: a clip without a picture, or one that stops short of the span,
    // is no evidence.
    const auto clip = ClipCutter::Scan(m_staging.FilePath(name).toStdString(), 0, 1e9, {}, &why);
    if (!clip)
        return fail(kClipExportFailed, "The cut cannot be read back: " + why);
    if (clip->videoFrames == 0)
        return fail(kClipExportFailed, "The cut holds no video; nothing was kept.");
    const double reaches = m_result.cutStart + clip->videoEndSeconds;
    if (reaches < m_result.to - kEndTolerance)
        return fail(kClipExportFailed, "The cut's video ends at " + FormatSeconds(reaches).toStdString()
                        + " s, short of the span's end at " + FormatSeconds(m_result.to).toStdString()
                        + " s; nothing was kept.");
    m_clipSeconds = clip->durationSeconds > 0 ? clip->durationSeconds : clip->videoEndSeconds;
    m_files << name;
    m_at += m_weights.cut;
    return step(m_at, 0, 0, "log");
}

bool Job::cutChannels()
{
    const double share = m_weights.channels / std::max<std::size_t>(1, m_channels.size());
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        const double at = m_at;
        ChannelClipResult clip = CutChannelClip(m_channels[i], m_result.from, m_result.to,
                                                m_channelNames[qsizetype(i)], m_staging,
                                                [&](double f) { return step(at, share, f, "cut"); });
        // A cancel comes through step(), which has said so already.
        if (clip.cancelled || m_cancelled)
            return false;
        if (clip.written)
            m_files << m_channelNames[qsizetype(i)];
        else if (!clip.nothingRecorded)
            ++m_result.camerasLeftOut;
        if (!clip.note.empty())
            m_result.channelNotes.push_back(clip.note);
        m_channelClips.push_back(std::move(clip));
        m_at += share;
        if (!step(m_at, 0, 0, "cut"))
            return false;
    }
    return step(m_at, 0, 0, "log");
}

bool Job::writeTelemetry()
{
    const ClipFileWriter write = [this](const QByteArray& name, const QByteArray& data, std::string* why) {
        return m_staging.Write(name, data, why);
    };
    std::string why;
    if (m_telemetry) {
        QList<QByteArray> names;
        if (!m_telemetry->WriteSpan(m_result.cutStart, m_clipSeconds, m_duration, m_clipName, write, &names, &why))
            return fail(kClipExportFailed, why);
        m_files << names;
    }
    // The card's limits go with the clip, so the receiver's player marks the same events.
    if (!m_settingsBytes.isEmpty()) {
        if (!write("setup.ini", m_settingsBytes, &why))
            return fail(kClipExportFailed, why);
        m_files << "setup.ini";
    }
    m_at += m_weights.log;
    return step(m_at, 0, 0, m_phoneCopy ? (m_request.blur ? "blur" : "mp4") : "report");
}

std::vector<std::pair<BurnInCamera, std::size_t>> Job::phoneCopyCameras() const
{
    std::vector<std::pair<BurnInCamera, std::size_t>> cameras;
    for (std::size_t i = 0; i < m_channels.size() && i < m_channelClips.size(); ++i) {
        if (!m_channelClips[i].written)
            continue;
        const ClipExportChannel& channel = m_channels[i];
        QString title = QString::fromStdString(channel.word).replace(u'-', u' ');
        if (!title.isEmpty())
            title[0] = title[0].toUpper();
        cameras.push_back({{filebytes::Absolute(bytes(channel.recording)).toStdString(), title.toStdString(),
                            channel.offsetSeconds},
                           m_channelIndex[i]});
    }
    return cameras;
}

bool Job::planBlur()
{
    if (m_request.blurPlan) {
        m_blurPlan = m_request.blurPlan;
        return true;
    }
    // In the request's order, as a plan reviewed in the player is; a camera left out by the checks
    // gets no path, so it is never opened and stays without boxes.
    std::vector<PrivacyScanCamera> cameras{{m_recording.toStdString(), 0}};
    for (const ClipExportChannel& channel : m_request.channels)
        cameras.push_back({std::string(), channel.offsetSeconds});
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        cameras[m_channelIndex[i] + 1].recording = filebytes::Absolute(bytes(m_channels[i].recording)).toStdString();
    PrivacyFinder finder;
    std::string why;
    const double at = m_at;
    auto plan = ScanForPrivacy(cameras, m_result.from, m_result.to, finder,
                               [&](double f) { return step(at, m_weights.blur, f, "blur"); }, {}, &why);
    if (m_cancelled)
        return false;
    if (!plan) {
        m_result.phoneCopyError = sentence("The faces and number plates could not be found, so no copy to share was made: "
                                           + why);
        return false;
    }
    m_blurPlan = std::make_shared<const PrivacyPlan>(std::move(*plan));
    m_result.blurPlan = m_blurPlan;
    return true;
}

void Job::writePhoneCopy()
{
    std::vector<BurnInSample> samples;
    for (const ClipSample& s : m_samples)
        samples.push_back({s.seconds, s.x, s.y, s.z, s.latitude, s.longitude, s.speedKmh, s.hasFix, s.clock, s.clockIsUtc});
    const QByteArray name = m_clipName + "-overlay.mp4";
    std::string why;
    if (m_request.blur) {
        const bool planned = planBlur();
        m_at += m_weights.blur;
        if (!planned) {
            m_at += m_weights.mp4;
            return;
        }
    }
    const double at = m_at;
    // The cameras whose clips go with the front's, composed as the player shows them.
    std::vector<BurnInCamera> cameras;
    std::vector<int> planCameras{0};
    for (const auto& [camera, index] : phoneCopyCameras()) {
        cameras.push_back(camera);
        planCameras.push_back(int(index) + 1);
    }
    BurnInBlurBoxes blur;
    if (m_blurPlan) {
        blur = [plan = m_blurPlan, planCameras](int camera, double seconds) {
            const int planCamera = camera >= 0 && camera < int(planCameras.size()) ? planCameras[std::size_t(camera)] : -1;
            return plan->BoxesAtSeconds(planCamera, seconds);
        };
    }
    const ChannelLayout layout = ChannelLayoutFromCode(m_request.channelLayout, int(cameras.size()) + 1);
    const bool written = WriteBurnedInMp4(m_recording.toStdString(), cameras, layout, m_result.from, m_result.to,
                                          samples, m_request.miles, m_staging.FilePath(name).toStdString(),
                                          [&](double f) { return step(at, m_weights.mp4, f, "mp4"); }, &why, blur)
        && m_staging.Seal(name, &why);
    if (m_cancelled)
        return;
    if (written) {
        // A phone copy that does not read back whole is kept out like one that failed.
        const auto copy = ClipCutter::Scan(m_staging.FilePath(name).toStdString(), 0, 1e9, {}, &why);
        if (copy && copy->videoFrames > 0) {
            m_files << name;
            if (m_blurPlan)
                m_result.blurred = m_blurPlan->Counts();
        } else {
            m_staging.Discard(name);
            m_result.phoneCopyError = sentence("The phone copy does not read back whole");
        }
    } else {
        m_staging.Discard(name);
        m_result.phoneCopyError = sentence(why.empty() ? "The phone copy could not be written" : why);
    }
    m_at += m_weights.mp4;
}

// Each other camera's source, and its frame at the report's moment (on its own time line), or
// why there is none.
void Job::describeChannels(ClipReportData& data)
{
    for (std::size_t i = 0; i < m_channels.size() && i < m_channelClips.size(); ++i) {
        const ClipExportChannel& channel = m_channels[i];
        const ChannelClipResult& clip = m_channelClips[i];
        const QByteArray source = filebytes::Absolute(bytes(channel.recording));
        const QString word = QString::fromStdString(channel.word);
        if (filebytes::Size(source) >= 0)
            data.sources.push_back({"Video (" + word + ")", DecodeFileName(filebytes::FileName(source)),
                                    filebytes::Size(source), QString::fromLatin1(filebytes::Sha256(source))});
        ClipReportChannel shown;
        shown.word = word;
        shown.seconds = m_moment - channel.offsetSeconds;
        if (!clip.written) {
            shown.why = "no clip";
        } else if (m_moment < clip.from - 1e-6 || m_moment > clip.to + 1e-6) {
            shown.why = "not recording at this moment";
        } else {
            std::string why;
            shown.frame = FrameGrabber::Grab(channel.recording, std::max(0.0, shown.seconds), 640, &why);
            if (shown.frame.isNull())
                shown.why = "the frame could not be decoded";
        }
        data.channels.push_back(shown);
    }
    for (const std::string& note : m_result.channelNotes)
        data.channelNotes << QString::fromStdString(note);
}

bool Job::drawReport(QByteArray* pdf)
{
    if (!step(m_at, m_weights.report, 0, "report"))
        return false;
    ClipReportData data;
    data.clipName = DecodeFileName(m_clipName);
    data.recordingName = DecodeFileName(filebytes::FileName(m_recording));
    data.cardFolder = DecodeFileName(filebytes::Folder(m_recording));
    data.from = m_result.from;
    data.to = m_result.to;
    data.cutStart = m_result.cutStart;
    data.programVersion = QString::fromStdString(m_request.programVersion);
    data.exportTime = QDateTime::currentDateTime();
    data.language = languageIndex(m_request.language);
    data.computer = QSysInfo::machineHostName();
    data.user = accountName();
    data.examiner = QString::fromStdString(m_request.examiner).trimmed();
    data.hasTelemetry = m_telemetry != nullptr;

    // The moment: the event asked for, else the strongest event in the span, else its middle.
    const int event = namingEvent();
    if (event >= 0) {
        const ClipEvent& e = m_events[std::size_t(event)];
        m_moment = e.seconds;
        data.momentTitle = UiTextIn(data.language, kTextEvent).trimmed();
        if (data.momentTitle.isEmpty())
            data.momentTitle = "Event";
        data.momentTitle += QString(" %1/%2 \u00B7 %3 %4 g").arg(event + 1).arg(m_events.size()).arg(QChar(e.axis))
                                .arg(signedG(e.peakG));
    } else {
        m_moment = (m_result.from + m_result.to) / 2;
        data.momentTitle = "Middle of the span";
    }
    data.momentSeconds = m_moment;
    for (const ClipSample& s : m_samples) {
        if (s.seconds < m_result.cutStart - 1e-6 || s.seconds > m_result.to + 1e-6)
            continue;
        // The sample the player shows at the moment: the last one that began at or before it.
        if (s.seconds <= m_moment + 1e-6)
            data.momentIndex = int(data.points.size());
        data.points.push_back({s.seconds, s.x, s.y, s.z, s.latitude, s.longitude, s.speedKmh, s.hasFix});
        if (data.momentIndex == int(data.points.size()) - 1) {
            data.incidentClock = QString::fromStdString(s.clock);
            data.clockIsUtc = s.clockIsUtc;
        }
    }
    if (!m_settingsPath.isEmpty() && !data.clockIsUtc)
        data.timeZoneNote = QString("UTC%1%2 (setup.ini)").arg(m_device.TIME_ZONE < 0 ? "\u2212" : "+")
                                .arg(std::abs(m_device.TIME_ZONE));
    std::string why;
    data.frame = FrameGrabber::Grab(m_recording.toStdString(), m_moment, 1280, &why);
    if (!step(m_at, m_weights.report, 0.4, "report"))
        return false;

    const auto describe = [](const QString& role, const QByteArray& path) {
        return ClipReportFile{role, DecodeFileName(filebytes::FileName(path)), filebytes::Size(path),
                              QString::fromLatin1(filebytes::Sha256(path))};
    };
    QString videoRole = UiTextIn(data.language, kTextVideoFile).trimmed();
    if (videoRole.endsWith(':'))
        videoRole.chop(1);
    data.sources.push_back(describe(videoRole.isEmpty() ? QString("Video file") : videoRole, m_recording));
    if (m_telemetry)
        for (const QByteArray& source : m_telemetry->SourceFiles())
            data.sources.push_back(describe(m_addedTelemetry && source == m_addedTelemetry->TrackPath()
                                                ? "GPS track (added)" : "Telemetry log",
                                            source));
    if (!m_settingsPath.isEmpty())
        data.sources.push_back(describe("Camera settings", m_settingsPath));
    for (const QByteArray& name : m_files) {
        QString role = "Camera settings";
        if (name == m_clipName + "." + m_suffix)
            role = "Evidence clip";
        else if (const qsizetype channel = m_channelNames.indexOf(name); channel >= 0)
            role = "Clip (" + QString::fromStdString(m_channels[std::size_t(channel)].word) + ")";
        else if (name.endsWith("-overlay.mp4"))
            role = m_result.blurred ? "Phone copy, blurred" : "Phone copy";
        else if (name.endsWith(".LOG"))
            role = "Camera log";
        else if (name.endsWith(".gpx"))
            role = "Route (GPX)";
        else if (name.endsWith(".csv"))
            role = "Samples (CSV)";
        data.exported.push_back(describe(role, m_staging.FilePath(name)));
    }
    data.phoneCopyNote = QString::fromStdString(m_result.phoneCopyError);
    if (m_result.blurred)
        data.blurNote = QString::fromStdString(BlurSummary(*m_result.blurred));
    describeChannels(data);
    if (!step(m_at, m_weights.report, 0.8, "report"))
        return false;
    if (!WriteClipReport(data, pdf, &why))
        return fail(kClipExportFailed, why);
    if (!pdf->startsWith("%PDF-") || !pdf->trimmed().endsWith("%%EOF"))
        return fail(kClipExportFailed, "The report was not drawn whole.");
    return true;
}

bool Job::writeReport()
{
    const QByteArray name = m_clipName + "-report.pdf";
    QByteArray pdf;
    if (!drawReport(&pdf))
        return false;
    std::string why;
    if (!m_staging.Write(name, pdf, &why)) {
        // The evidence and its report come first: when the disk has no room for the report beside
        // the phone copy, the phone copy gives way and the report, drawn again, says why.
        const QByteArray phoneCopy = m_clipName + "-overlay.mp4";
        if (!m_files.contains(phoneCopy))
            return fail(kClipExportFailed, why);
        m_staging.Discard(phoneCopy);
        m_files.removeAll(phoneCopy);
        std::string reason = sentence(why);
        reason.pop_back();
        if (!reason.empty())
            reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
        m_result.phoneCopyError =
            sentence("it was left out to keep the report, which the disk had no room for beside it (" + reason + ")");
        if (!drawReport(&pdf))
            return false;
        if (!m_staging.Write(name, pdf, &why))
            return fail(kClipExportFailed, why);
    }
    m_files << name;
    m_at += m_weights.report;
    return true;
}

bool Job::moveIntoPlace()
{
    if (!step(m_at, 0, 0, m_stage))
        return false;
    std::string why;
    QByteArray folder = m_destination;
    if (m_ownFolder) {
        if (!m_staging.MoveAsFolder(m_destination, m_clipName, &folder, &why))
            return fail(kClipExportFailed, why);
    } else if (!m_staging.MoveFilesInto(m_destination, m_files, &why)) {
        return fail(kClipExportFailed, why);
    }
    m_result.folder = folder.toStdString();
    for (const QByteArray& name : m_files)
        m_result.files.push_back(filebytes::Join(folder, name).toStdString());
    return true;
}

ClipExportResult Job::run()
{
    m_started = qint64(std::time(nullptr));
    if (!prepare())
        return m_result;
    m_phoneCopy = m_request.mp4 || m_request.blur;
    m_weights.mp4 = m_phoneCopy ? 0.35 : 0.0;
    m_weights.blur = m_request.blur && !m_request.blurPlan ? 0.35 : 0.0;
    m_weights.report = m_request.report ? 0.15 : 0.0;
    m_weights.channels = m_weights.cut * 0.8 * double(m_channels.size());
    const double total = m_weights.scan + m_weights.cut + m_weights.channels + m_weights.log + m_weights.blur
        + m_weights.mp4 + m_weights.report;
    for (double* w : {&m_weights.scan, &m_weights.cut, &m_weights.channels, &m_weights.log, &m_weights.blur,
                      &m_weights.mp4, &m_weights.report})
        *w /= total;
    if (!probe() || !resolveSpan() || !checkDestination())
        return m_result;
    // The span's scan may be done already (probe), its share of the progress with it.
    if (!step(0, m_weights.scan, m_earlyScan ? 1.0 : 0.0, "scan") || !scanSpan() || !placeFiles() || !cutVideo() || !cutChannels() || !writeTelemetry())
        return m_result;
    if (m_phoneCopy) {
        writePhoneCopy();
        if (m_cancelled)
            return m_result;
    }
    if (m_request.report && !writeReport())
        return m_result;
    if (!moveIntoPlace())
        return m_result;
    // The files are in place: a cancel from here on comes too late to count.
    if (m_progress)
        m_progress(1.0, m_stage);
    m_result.exitCode = kClipExportOk;
    return m_result;
}

ClipExportResult finished(ClipExportResult result)
{
    if (result.exitCode != kClipExportOk) {
        result.files.clear();
        result.folder.clear();
        result.phoneCopyError.clear();
        result.channelNotes.clear();
        result.camerasLeftOut = 0;
        result.telemetryNote.clear();
        result.blurred.reset();
        result.blurPlan.reset();
    }
    return result;
}

}  // namespace

ClipExportResult RunClipExport(const ClipExportRequest& request, const ClipExportProgress& progress)
{
    return finished(Job(request, nullptr, true, progress).run());
}

ClipExportResult RunClipExportWith(const ClipExportRequest& request, const ClipTelemetry* telemetry,
                                   const ClipExportProgress& progress)
{
    return finished(Job(request, telemetry, false, progress).run());
}

std::string DefaultClipsFolder()
{
    // Beside the user's Pictures, in "Kestrelview clips".
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString home = QDir::homePath();
    QString parent = pictures.isEmpty() ? home : QFileInfo(pictures).absolutePath();
    if (parent.isEmpty() || parent == "/")
        parent = home;
    return EncodeFileName(QDir(parent).filePath("Kestrelview clips")).toStdString();
}

std::string ClipName(const std::string& recording, double from, double to)
{
    return (filebytes::BaseName(QByteArray::fromStdString(recording)) + "_" + FormatSeconds(from).toUtf8() + "-"
            + FormatSeconds(to).toUtf8())
        .toStdString();
}

std::string BlurSummary(const PrivacyCounts& counts)
{
    const auto some = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = "Faces and number plates blurred in the phone copy: " + some(counts.faces, "face", "faces")
        + " and " + some(counts.plates, "number plate", "number plates") + " in " + std::to_string(counts.framesWithBoxes)
        + " of " + some(counts.frames, "frame", "frames");
    if (counts.drawn > 0 || counts.removed > 0)
        text += " (" + some(counts.drawn, "box", "boxes") + " drawn and " + std::to_string(counts.removed)
            + " removed by hand)";
    return text + ".";
}
