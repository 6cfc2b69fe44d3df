#include "clipexport.h"

#include "stillexport.h"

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
#include "filedigests.h"
#include "filenamecodec.h"
#include "framegrabber.h"
#include "joinedcliptelemetry.h"
#include "maplanguage.h"
#include "privacycoverage.h"
#include "privacyscan.h"
#include "spantimeline.h"
#include "stagingfolder.h"
#include "uitexttable.h"

#include <QDateTime>
#include <QImage>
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
// The report's frame is drawn at most this many pixels wide.
constexpr int kReportFrameWidth = 1280;
// A gap between recordings longer than this is named (their names keep whole seconds).
constexpr double kNamedGapSeconds = 1.0;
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

// A sentence set inside another: no closing period.
std::string unsentence(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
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

// mkdir -p on bytes; each folder it made is added to *made, outermost first.
bool makePath(const QByteArray& path, std::vector<QByteArray>* made)
{
    if (filebytes::IsFolder(path))
        return true;
    const QByteArray parent = filebytes::Folder(path);
    if (parent != path && !makePath(parent, made))
        return false;
    if (::mkdir(path.constData(), 0777) == 0) {
        made->push_back(path);
        return true;
    }
    return errno == EEXIST && filebytes::IsFolder(path);
}

// The folders an export made for its destination: an export that fails or is stopped takes
// them away again, innermost first, while they are empty (it never removes anything else).
struct MadeFolders {
    std::vector<QByteArray> paths;
    bool keep = false;
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders()
    {
        if (keep)
            return;
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            ::rmdir(it->constData());
    }
};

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
    // Probes the recordings that follow, as far as a span to toSeconds needs (or all, when it
    // reaches past them).
    bool reach(double toSeconds);
    bool joinParts();
    bool checkDestination();
    bool scanSpan();
    bool placeFiles();
    bool cutVideo();
    bool cutChannels();
    void describeChannels(ClipReportData& data);
    bool writeTelemetry();
    void writePhoneCopy();
    bool drawReport(QByteArray* pdf);
    // The plan the blurred copy follows in each part: the request's for the request's recording,
    // else found and followed now. False when it could not be had (said in phoneCopyError) or on
    // a cancel.
    bool planBlur();
    bool writeReport();
    bool moveIntoPlace();
    // The event that names the span (the one asked for, or the strongest in the span), or -1.
    int namingEvent() const;
    // The moment the report shows: that event's, else the middle of the span.
    double reportMoment() const;
    // A recording the span runs through, and its share of it.
    struct Part {
        int index = 0;            // on m_line: 0 is the request's recording
        QByteArray recording;     // absolute, as bytes
        QByteArray suffix;        // its extension
        double from = 0, to = 0;  // its share, seconds of its own
        CutScan scan;
        const ClipTelemetry* telemetry = nullptr;
        std::unique_ptr<ClipTelemetry> ownTelemetry;
        std::vector<ClipExportChannel> channels;  // its other cameras that passed the checks
        std::vector<std::size_t> channelIndex;    // each one's index in its capture's list in the request
        QByteArray clipName;      // its own clip's name, when the recordings are not joined
        double clipSeconds = 0;   // its own clip's length, then
        double start = 0;         // where it starts on the span's time line
        double duration = 0;      // of the whole recording
    };
    // The cameras beside the front, as the span's first recording has them.
    const std::vector<ClipExportChannel>& cameras() const { return m_parts.front().channels; }
    // The span runs beyond the request's recording (into the ones that follow it).
    bool across() const { return m_parts.size() > 1 || (!m_parts.empty() && m_parts.front().index != 0); }
    // The part showing the span's time line at seconds (the last one past the end), and its own
    // seconds there.
    const Part& partAt(double seconds, double* own) const;
    // Whether the plan reviewed in the player covers the part (the request's recording always).
    bool reviewedCovers(const Part& part) const;
    // The reviewed plan's camera of a role (the request's list of cameras, 1 on), or -1.
    int reviewedCamera(const std::string& word) const;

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
    const ClipTelemetry* m_cameraTelemetry = nullptr;  // the recording's own, without the added track
    std::vector<ClipSample> m_samples;
    std::vector<ClipEvent> m_events;
    QByteArray m_settingsPath;  // the card's setup.ini (or setup.bak), if any
    QByteArray m_settingsBytes;
    DeviceSettings m_device;
    int m_recordAsMile = 1;

    double m_duration = 0;   // of the source, seconds
    CutScan m_scan;
    // The request's recording as its probe opened it, kept for the scan of the span.
    std::shared_ptr<ClipCutter::HeldSource> m_probed;
    double m_moment = 0;
    int m_momentEvent = -1;   // index into m_events of the event the report names

    QByteArray m_clipName;
    QByteArray m_destination;  // --out folder, or the clips folder a folder of its own goes into
    bool m_ownFolder = false;  // the clip gets a folder of its own (default location)
    MadeFolders m_madeFolders;  // declared before the staging folder, so it goes after it
    StagingFolder m_staging;
    QList<QByteArray> m_files;  // file names in staging, in the order written
    // The other cameras whose files passed the checks, each by its real path, in the request's order.
    std::vector<ClipExportChannel> m_channels;
    std::vector<std::size_t> m_channelIndex;  // each of m_channels' index in the request
    // The other cameras' clips: their names in staging (in m_channels' order) and what was cut.
    QList<QByteArray> m_channelNames;
    std::vector<ChannelClipResult> m_channelClips;
    // Across recordings that are not joined (or a camera whose files are not): each recording's
    // clip of each camera, [camera][part], and its name; an empty name where there is none.
    std::vector<std::vector<ChannelClipResult>> m_partChannelClips;
    std::vector<std::vector<QByteArray>> m_partChannelNames;
    double m_clipSeconds = 0;

    // The span's time line: the request's recording and, as far as the span needs, those after it.
    SpanTimeLine m_line;
    std::vector<QByteArray> m_lineRecordings;
    std::vector<Part> m_parts;
    std::unique_ptr<JoinedClipTelemetry> m_joinedTelemetry;
    bool m_joined = true;  // one clip of every part; false: one clip per recording
    bool m_phoneCopy = false;  // asked for, or blurred
    // The plan the blurred copy follows in each part (its share, on its own clock), in m_parts' order.
    std::vector<std::shared_ptr<const PrivacyPlan>> m_blurPlans;
    std::vector<bool> m_reviewed;  // each of m_blurPlans is the request's reviewed plan
    // Every file the report lists, hashed once: the recordings while they are cut, what the
    // export writes from its own bytes.
    FileDigests m_digests;
    // The front's frame at the report's moment, as the phone copy decoded it; null without one.
    QImage m_momentFrame;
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
    m_cameraTelemetry = m_telemetry;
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
    const auto probe = ClipCutter::Probe(m_recording.toStdString(), &why, &m_probed);
    if (!probe)
        return fail(kClipExportFailed, why);
    if (!probe->hasVideo)
        return fail(kClipExportFailed, "The recording holds no video.");
    m_duration = probe->durationSeconds;
    if (m_duration <= 0)
        return fail(kClipExportFailed, "The recording's duration cannot be read.");
    m_line.Append(m_duration);
    m_lineRecordings.push_back(m_recording);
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
        if (!reach(m_moment + m_request.after))
            return false;
        to = std::min(m_line.End(), m_moment + m_request.after);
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
        if (from >= 0 && !reach(to))
            return false;
        if (from < 0 || to > m_line.End() + kDurationSlack) {
            const int others = m_line.Count() - 1;
            return fail(kClipExportBadRequest, "The span " + FormatSeconds(from).toStdString() + "–"
                            + FormatSeconds(to).toStdString() + " s lies outside the recording"
                            + (others == 0 ? std::string(", which lasts ")
                                           : " and the " + (others == 1 ? std::string("one") : std::to_string(others))
                                                 + " that follow" + (others == 1 ? "s" : "")
                                                 + " it in its drive, which last ")
                            + FormatSeconds(m_line.End()).toStdString() + " s" + (others == 0 ? "" : " together")
                            + ".");
        }
        to = std::min(to, m_line.End());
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
    for (const Part& part : m_parts)
        if (const auto why = RefusedDestination(m_destination, part.recording))
            return fail(kClipExportBadRequest, *why);
    return true;
}

bool Job::scanSpan()
{
    std::string why;
    const double share = m_weights.scan / double(m_parts.size());
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        Part& part = m_parts[i];
        const bool last = i + 1 == m_parts.size();
        const double at = m_at;
        // A part with another after it runs to its file's end: the scan finds where its video
        // really ends, which the next part's first frame follows.
        // The request's recording goes on from its probe's pipeline.
        const auto scan = ClipCutter::Scan(part.index == 0 ? m_probed : nullptr, part.recording.toStdString(), part.from,
                                           last ? part.to : 1e9,
                                           [&](double f) { return step(at, share, f, "scan"); }, &why);
        if (part.index == 0)
            m_probed.reset();
        if (!scan && m_cancelled)
            return false;
        // A file the span runs through must hold all it says: one cut short or unreadable in the
        // middle would stall the join or leave a hole in the evidence. Refused before anything is
        // written, naming the file and how far the drive runs whole.
        const std::string name = DecodeFileName(filebytes::FileName(part.recording)).toStdString();
        if (!scan && across())
            return fail(kClipExportBadRequest, "The recording " + name + " in the span cannot be read (" + unsentence(why)
                            + "); the drive runs whole only up to " + FormatSeconds(part.start).toStdString()
                            + " s, so the span " + FormatSeconds(m_result.from).toStdString() + "–"
                            + FormatSeconds(m_result.to).toStdString() + " s cannot be exported across it.");
        if (!scan)
            return fail(kClipExportFailed, why);
        if (!last && (!scan->hasVideo || (scan->endOfData && scan->videoEndSeconds < part.duration - kCompleteSlack)))
            return fail(kClipExportBadRequest, "The recording " + name + " in the span holds video only up to "
                            + FormatSeconds(scan->hasVideo ? scan->videoEndSeconds : 0).toStdString() + " s of its "
                            + FormatSeconds(part.duration).toStdString() + " s (the file may be cut short); the drive "
                            "runs whole only up to " + FormatSeconds(part.start + (scan->hasVideo ? scan->videoEndSeconds : 0)).toStdString()
                            + " s, so the span " + FormatSeconds(m_result.from).toStdString() + "–"
                            + FormatSeconds(m_result.to).toStdString() + " s cannot be exported across it.");
        part.scan = *scan;
        if (!last)
            part.to = std::max(part.from, scan->videoEndSeconds);
        m_at += share;
    }
    m_scan = m_parts.front().scan;
    // What the file really holds: a recording cut short (a card pulled while writing) has less
    // video than its header says.
    Part& last = m_parts.back();
    if (last.scan.endOfData && last.start + last.scan.videoEndSeconds < m_result.to - kEndTolerance) {
        const double end = last.start + last.scan.videoEndSeconds;
        const bool complete = last.scan.videoEndSeconds >= last.duration - kCompleteSlack;
        const std::string which = across() ? "The recording " + DecodeFileName(filebytes::FileName(last.recording))
                                                 .toStdString()
                                           : std::string("The recording");
        const std::string holds = which + " holds video only up to " + FormatSeconds(end).toStdString() + " s"
            + (complete ? "" : " (though it says it lasts " + FormatSeconds(last.start + last.duration).toStdString()
                                   + " s: the file may be cut short)");
        if (!complete && !m_request.event)
            return fail(kClipExportBadRequest, holds + ", so the span " + FormatSeconds(m_result.from).toStdString()
                            + "–" + FormatSeconds(m_result.to).toStdString() + " s lies past its end.");
        if (m_request.event && m_moment > end)
            return fail(kClipExportBadRequest, holds + "; event " + std::to_string(*m_request.event) + " at "
                            + FormatSeconds(m_moment).toStdString() + " s lies past it.");
        m_result.to = std::floor(end * 10) / 10;
        last.to = m_result.to - last.start;
        if (m_result.to - m_result.from < kMinimumSpan - 1e-9 || last.to <= last.from)
            return fail(kClipExportBadRequest, holds + "; the span lies past it.");
    }
    m_result.cutStart = m_parts.front().start + m_scan.keyFrameSeconds;
    if (across()) {
        // One clip where the files' streams can follow one another unchanged, else one for each.
        std::vector<std::string> sources;
        for (const Part& part : m_parts)
            sources.push_back(part.recording.toStdString());
        const std::string difference = ClipCutter::WhyNotJoinable(sources);
        m_joined = difference.empty();
        if (!m_joined)
            m_result.joinNote = sentence("The recordings cannot be joined into one clip without re-encoding ("
                                         + difference + "), so the evidence is one clip per recording, each cut "
                                                        "from its own file");
    }
    return true;
}

bool Job::reach(double toSeconds)
{
    while (toSeconds > m_line.End() + kDurationSlack && m_line.Count() <= int(m_request.following.size())) {
        const ClipExportFollowing& next = m_request.following[std::size_t(m_line.Count() - 1)];
        const QByteArray path = filebytes::Absolute(bytes(next.recording));
        struct stat st {};
        if (next.recording.empty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)
            || ::access(path.constData(), R_OK) != 0)
            return fail(kClipExportMissing, "The recording " + next.recording
                            + ", which follows in the drive, is missing or not a readable file.");
        if (!ClipCutter::SupportsContainer(path.toStdString()))
            return fail(kClipExportBadRequest, "The recording " + next.recording
                            + ", which follows in the drive, is no .asf, .mp4, .mov, .mkv or .ts file.");
        std::string why;
        const auto probe = ClipCutter::Probe(path.toStdString(), &why);
        // A damaged file (empty, cut short before its header was written) ends the drive as far as
        // an export can follow it: said with its name and the length up to it.
        if (!probe || !probe->hasVideo || probe->durationSeconds <= 0)
            return fail(kClipExportBadRequest, "The recording " + DecodeFileName(filebytes::FileName(path)).toStdString()
                            + ", which follows in the drive, is damaged ("
                            + (probe ? std::string("it holds no video whose duration can be read") : unsentence(why))
                            + "); the drive runs whole only up to " + FormatSeconds(m_line.End()).toStdString()
                            + " s, so the span cannot reach " + FormatSeconds(toSeconds).toStdString() + " s.");
        m_line.Append(probe->durationSeconds);
        m_lineRecordings.push_back(path);
    }
    return true;
}

// The recordings the span runs through, each with its share, cameras and telemetry; beyond the
// request's recording, the telemetry joined on the span's time line.
bool Job::joinParts()
{
    for (const SpanTimeLine::Piece& piece : m_line.Pieces(m_result.from, m_result.to)) {
        Part part;
        part.index = piece.recording;
        part.recording = m_lineRecordings[std::size_t(piece.recording)];
        const QByteArray name = filebytes::FileName(part.recording);
        part.suffix = name.mid(name.lastIndexOf('.') + 1);
        part.from = piece.from;
        part.to = piece.to;
        part.start = m_line.Start(piece.recording);
        part.duration = m_line.Duration(piece.recording);
        if (piece.recording == 0) {
            part.telemetry = m_cameraTelemetry;
            part.channels = m_channels;
            part.channelIndex = m_channelIndex;
        } else {
            std::string why;
            part.ownTelemetry = OpenClipTelemetry(part.recording, m_recordAsMile, &why);
            if (!why.empty())
                return fail(kClipExportMissing, why);
            part.telemetry = part.ownTelemetry.get();
            // Its cameras checked as the request's recording's are, against its own card.
            const std::vector<ClipExportChannel>& listed = m_request.following[std::size_t(piece.recording - 1)].channels;
            for (std::size_t index = 0; index < listed.size(); ++index) {
                const ChannelSource source = CheckChannelSource(listed[index], part.recording);
                if (!source.note.empty())
                    m_result.channelNotes.push_back(source.note);
                if (source.path.empty()) {
                    ++m_result.camerasLeftOut;
                    continue;
                }
                ClipExportChannel checked = listed[index];
                checked.recording = source.path;
                part.channels.push_back(checked);
                part.channelIndex.push_back(index);
            }
        }
        m_result.sources.push_back(part.recording.toStdString());
        m_parts.push_back(std::move(part));
    }
    if (m_parts.empty())
        return fail(kClipExportBadRequest, "The span " + FormatSeconds(m_result.from).toStdString() + "–"
                        + FormatSeconds(m_result.to).toStdString() + " s holds no video.");
    if (!across())
        return true;
    // Where the camera recorded nothing between two recordings of the span the clip's frames run
    // on without a break; said, so no one takes the clip for unbroken time. Names keep whole
    // seconds, so a second or less is no gap to speak of.
    std::string gaps;
    for (std::size_t i = 1; i < m_parts.size(); ++i) {
        const double gap = m_request.following[std::size_t(m_parts[i].index - 1)].gapBeforeSeconds;
        if (gap > kNamedGapSeconds)
            gaps += (gaps.empty() ? "" : ", ") + FormatSeconds(gap).toStdString() + " s before "
                + DecodeFileName(filebytes::FileName(m_parts[i].recording)).toStdString();
    }
    if (!gaps.empty())
        m_result.gapNote = sentence("The camera recorded nothing for " + gaps
                                    + ", which the clip runs over without a break");
    std::vector<JoinedClipTelemetry::Part> telemetry;
    bool any = false;
    for (const Part& part : m_parts) {
        telemetry.push_back({part.telemetry, part.start, part.duration});
        any = any || part.telemetry;
    }
    m_joinedTelemetry = std::make_unique<JoinedClipTelemetry>(std::move(telemetry));
    m_telemetry = any ? m_joinedTelemetry.get() : nullptr;
    // The track the user added, placed on the first recording's start, over the span's time line.
    if (!m_request.addedTrack.empty()) {
        std::string why;
        m_addedTelemetry = AddedTrackClipTelemetry::Open(m_telemetry, m_recording, bytes(m_request.addedTrack),
                                                         m_request.addedTrackOffsetSeconds, &why);
        if (!m_addedTelemetry)
            return fail(kClipExportMissing, why);
        m_telemetry = m_addedTelemetry.get();
    }
    m_duration = m_line.End();
    m_samples.clear();
    m_events.clear();
    if (m_telemetry) {
        m_samples = m_telemetry->Samples(m_duration);
        m_events = m_telemetry->Events(m_duration, {m_device.G_LIMITX, m_device.G_LIMITY, m_device.G_LIMITZ});
    }
    return true;
}

const Job::Part& Job::partAt(double seconds, double* own) const
{
    const Part* found = &m_parts.front();
    for (const Part& part : m_parts)
        if (seconds >= part.start - 1e-6)
            found = &part;
    *own = seconds - found->start;
    return *found;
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

double Job::reportMoment() const
{
    const int event = namingEvent();
    return event >= 0 ? m_events[std::size_t(event)].seconds : (m_result.from + m_result.to) / 2;
}

bool Job::placeFiles()
{
    // The probe's pipeline has served its scan, or there was none for it.
    m_probed.reset();
    m_clipName = bytes(ClipName(m_recording.toStdString(), m_result.from, m_result.to));
    if (across())
        m_suffix = m_parts.front().suffix;
    for (Part& part : m_parts)
        part.clipName = bytes(ClipName(part.recording.toStdString(), part.from, part.to));
    // Two cameras of one role get their clips numbered.
    m_channelNames.clear();
    for (const ClipExportChannel& channel : cameras()) {
        QByteArray name = ChannelClipName(m_clipName, channel);
        const QByteArray plain = name;
        for (int n = 2; m_channelNames.contains(name) || name == m_clipName + "." + m_suffix; ++n) {
            const qsizetype dot = plain.lastIndexOf('.');
            name = plain.left(dot) + "-" + QByteArray::number(n) + plain.mid(dot);
        }
        m_channelNames << name;
    }
    const QByteArray parent = m_destination;
    if (!makePath(parent, &m_madeFolders.paths))
        return fail(kClipExportFailed, "The folder " + parent.toStdString() + " cannot be made: "
                        + filebytes::Reason(errno) + ".");
    if (!m_ownFolder) {
        QList<QByteArray> names = {m_clipName + "." + m_suffix};
        if (m_telemetry)
            names << m_clipName + ".LOG" << m_clipName + ".gpx" << m_clipName + ".csv";
        if (!m_joined)
            for (const Part& part : m_parts)
                names << part.clipName + "." + part.suffix << part.clipName + ".LOG" << part.clipName + ".gpx"
                      << part.clipName + ".csv";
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
    const double at = m_at;
    bool cancelled = false;
    // Each clip is read back: one without a picture, or one that stops short of its span, is no
    // evidence.
    const auto readBack = [&](const QByteArray& name, double length) -> std::optional<CutScan> {
        if (!m_staging.Seal(name, &why)) {
            fail(kClipExportFailed, why);
            return std::nullopt;
        }
        const auto clip = ClipCutter::Scan(m_staging.FilePath(name).toStdString(), 0, 1e9, {}, &why);
        if (!clip) {
            fail(kClipExportFailed, "The cut cannot be read back: " + why);
            return std::nullopt;
        }
        if (clip->videoFrames == 0) {
            fail(kClipExportFailed, "The cut holds no video; nothing was kept.");
            return std::nullopt;
        }
        if (clip->videoEndSeconds < length - kEndTolerance) {
            fail(kClipExportFailed, "The cut's video ends at " + FormatSeconds(m_result.cutStart + clip->videoEndSeconds)
                                        .toStdString()
                                    + " s, short of the span's end at " + FormatSeconds(m_result.to).toStdString()
                                    + " s; nothing was kept.");
            return std::nullopt;
        }
        m_files << name;
        return clip;
    };
    if (!m_joined) {
        // One clip for each recording, each from its own file.
        const double share = m_weights.cut / double(m_parts.size());
        for (Part& part : m_parts) {
            const QByteArray name = part.clipName + "." + part.suffix;
            const double base = m_at;
            if (!ClipCutter::Cut(part.recording.toStdString(), part.scan, part.to, m_staging.FilePath(name).toStdString(),
                                 [&](double f) { return step(base, share, f, "cut"); }, &why, &cancelled))
                return m_cancelled ? false : fail(kClipExportFailed, why);
            const auto clip = readBack(name, part.to - part.scan.keyFrameSeconds);
            if (!clip)
                return false;
            part.clipSeconds = clip->durationSeconds > 0 ? clip->durationSeconds : clip->videoEndSeconds;
            m_at += share;
        }
        return step(m_at, 0, 0, "log");
    }
    const QByteArray name = m_clipName + "." + m_suffix;
    std::vector<ClipCutter::Part> parts;
    double length = 0;
    for (const Part& part : m_parts) {
        parts.push_back({part.recording.toStdString(), part.scan, part.to});
        length += part.to - part.scan.keyFrameSeconds;
    }
    if (!ClipCutter::Join(parts, m_staging.FilePath(name).toStdString(),
                          [&](double f) { return step(at, m_weights.cut, f, "cut"); }, &why, &cancelled))
        return m_cancelled ? false : fail(kClipExportFailed, why);
    const auto clip = readBack(name, length);
    if (!clip)
        return false;
    m_clipSeconds = clip->durationSeconds > 0 ? clip->durationSeconds : clip->videoEndSeconds;
    m_at += m_weights.cut;
    return step(m_at, 0, 0, "log");
}

bool Job::cutChannels()
{
    const std::vector<ClipExportChannel>& channels = cameras();
    const double share = m_weights.channels / std::max<std::size_t>(1, channels.size());
    m_partChannelClips.assign(channels.size(), {});
    m_partChannelNames.assign(channels.size(), {});
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const double at = m_at;
        const auto progress = [&](double f) { return step(at, share, f, "cut"); };
        ChannelClipResult clip;
        if (!across()) {
            clip = CutChannelClip(channels[i], m_result.from, m_result.to, m_channelNames[qsizetype(i)], m_staging,
                                  progress);
        } else if (m_joined) {
            // The camera of each recording, found by its role; its files joined as the front's are.
            std::vector<ChannelPiece> pieces;
            for (const Part& part : m_parts) {
                const ClipExportChannel* same = nullptr;
                for (const ClipExportChannel& other : part.channels)
                    if (!same && other.word == channels[i].word)
                        same = &other;
                pieces.push_back({same, part.from, part.to, part.start, part.duration});
            }
            clip = CutJoinedChannelClip(pieces, m_channelNames[qsizetype(i)], m_staging, progress);
        }
        // A cancel comes through step(), which has said so already.
        if (clip.cancelled || m_cancelled)
            return false;
        if (across() && !clip.written) {
            // A clip of the camera for each recording, beside that recording's front clip or the
            // joined one.
            if (!clip.note.empty())
                m_result.channelNotes.push_back(clip.note);
            clip = {};
            bool anyWritten = false, anyFailed = false;
            std::vector<std::pair<double, double>> lacking;  // on the span's time line
            for (std::size_t p = 0; p < m_parts.size(); ++p) {
                const Part& part = m_parts[p];
                const ClipExportChannel* same = nullptr;
                for (const ClipExportChannel& other : part.channels)
                    if (!same && other.word == channels[i].word)
                        same = &other;
                ChannelClipResult own;
                QByteArray name;
                if (same) {
                    name = ChannelClipName(part.clipName, *same);
                    own = CutChannelClip(*same, part.from, part.to, name, m_staging,
                                         [&](double f) { return step(at, share, (double(p) + f) / m_parts.size(), "cut"); });
                    if (own.cancelled || m_cancelled)
                        return false;
                    own.from += part.start;
                    own.to += part.start;
                }
                if (own.written)
                    m_files << name;
                else
                    name.clear();
                anyWritten = anyWritten || own.written;
                const bool failed = same && !own.written && !own.nothingRecorded;
                anyFailed = anyFailed || failed;
                if (failed) {
                    if (!lacking.empty() && std::fabs(lacking.back().second - (part.start + part.from)) < 0.05)
                        lacking.back().second = part.start + part.to;
                    else
                        lacking.emplace_back(part.start + part.from, part.start + part.to);
                }
                if (!own.note.empty())
                    m_result.channelNotes.push_back(own.note);
                m_partChannelClips[i].push_back(own);
                m_partChannelNames[i].push_back(name);
            }
            // A camera that lacks part of the span is as much left out as one that lacks all of it;
            // the seconds it lacks are said, since each piece's own note names only its recording.
            if (anyFailed) {
                ++m_result.camerasLeftOut;
                std::string seconds;
                for (std::size_t k = 0; k < lacking.size(); ++k)
                    seconds += (k == 0 ? "" : k + 1 == lacking.size() ? " and " : ", ")
                        + FormatSeconds(lacking[k].first).toStdString() + "–"
                        + FormatSeconds(lacking[k].second).toStdString() + " s";
                const std::string who = channels[i].word.empty() ? std::string("other") : channels[i].word;
                m_result.channelNotes.push_back(sentence("The " + who + " camera lacks " + seconds + " of the span"
                                                         + (anyWritten ? "; the rest of it is exported" : "")));
            }
        } else {
            if (clip.written)
                m_files << m_channelNames[qsizetype(i)];
            else if (!clip.nothingRecorded)
                ++m_result.camerasLeftOut;
            if (!clip.note.empty())
                m_result.channelNotes.push_back(clip.note);
        }
        m_channelClips.push_back(std::move(clip));
        m_at += share;
        if (!step(m_at, 0, 0, "cut"))
            return false;
    }
    return step(m_at, 0, 0, "log");
}

bool Job::writeTelemetry()
{
    // The report hashes these from the bytes written rather than reading them again.
    const ClipFileWriter writeFile = [this](const QByteArray& name, const QByteArray& data, std::string* why) {
        if (!m_staging.Write(name, data, why))
            return false;
        m_digests.Remember(m_staging.FilePath(name), data);
        return true;
    };
    // The user's marks of a clip's share ride in its samples CSV, on that clip's time line.
    const auto write = [this, writeFile](double from, double to, double clipStart, double clipSeconds) -> ClipFileWriter {
        return [=, this](const QByteArray& name, const QByteArray& data, std::string* why) {
            if (m_request.marks.empty() || !name.endsWith(".csv"))
                return writeFile(name, data, why);
            const std::vector<ClipMarkLine> marks = PlaceClipMarks(m_request.marks, from, to, clipStart, m_samples);
            return writeFile(name, QByteArray::fromStdString(AddMarksToSamplesCsv(data.toStdString(), marks, clipSeconds)),
                             why);
        };
    };
    std::string why;
    if (!m_joined) {
        // Each recording's clip with its own telemetry, so each opens in the player like one.
        for (const Part& part : m_parts) {
            QList<QByteArray> names;
            if (part.telemetry
                && !part.telemetry->WriteSpan(part.scan.keyFrameSeconds, part.clipSeconds, part.duration, part.clipName,
                                              write(part.start + part.from, part.start + part.to,
                                                    part.start + part.scan.keyFrameSeconds, part.clipSeconds),
                                              &names, &why))
                return fail(kClipExportFailed, why);
            m_files << names;
        }
    } else if (m_telemetry) {
        QList<QByteArray> names;
        if (!m_telemetry->WriteSpan(m_result.cutStart, m_clipSeconds, m_duration, m_clipName,
                                    write(m_result.from, m_result.to, m_result.cutStart, m_clipSeconds), &names, &why))
            return fail(kClipExportFailed, why);
        m_files << names;
    }
    // The card's limits go with the clip, so the receiver's player marks the same events.
    if (!m_settingsBytes.isEmpty()) {
        if (!writeFile("setup.ini", m_settingsBytes, &why))
            return fail(kClipExportFailed, why);
        m_files << "setup.ini";
    }
    m_at += m_weights.log;
    return step(m_at, 0, 0, m_phoneCopy ? (m_request.blur ? "blur" : "mp4") : "report");
}

bool Job::reviewedCovers(const Part& part) const
{
    const PrivacyPlan* plan = m_request.blurPlan.get();
    if (!plan)
        return false;
    // The request's recording is the review's own, as it always was.
    if (part.index == 0)
        return true;
    // A later one only when the review scrubbed it on every camera it has; else it is found here.
    if (!plan->Covers(0, part.index))
        return false;
    for (const ClipExportChannel& channel : part.channels) {
        const int camera = reviewedCamera(channel.word);
        if (camera < 0 || !plan->Covers(camera, part.index))
            return false;
    }
    return true;
}

int Job::reviewedCamera(const std::string& word) const
{
    for (std::size_t i = 0; i < m_request.channels.size(); ++i)
        if (m_request.channels[i].word == word)
            return int(i) + 1;
    return -1;
}

bool Job::planBlur()
{
    m_blurPlans.clear();
    m_reviewed.clear();
    PrivacyFinder finder;
    const double at = m_at;
    const double span = std::max(1e-9, m_result.to - m_result.from);
    double done = 0;
    for (const Part& part : m_parts) {
        const double weight = (part.to - part.from) / span;
        // The review scrubs the span across recordings as one: what it keeps holds for each share
        // it covers.
        if (reviewedCovers(part)) {
            m_blurPlans.push_back(m_request.blurPlan);
            m_reviewed.push_back(true);
            done += weight;
            continue;
        }
        // In its capture's order in the request, as a plan reviewed in the player is; a camera left
        // out by the checks gets no path, so it is never opened and stays without boxes.
        const std::vector<ClipExportChannel>& listed =
            part.index == 0 ? m_request.channels : m_request.following[std::size_t(part.index - 1)].channels;
        std::vector<PrivacyScanCamera> cameras{{part.recording.toStdString(), 0}};
        for (const ClipExportChannel& channel : listed)
            cameras.push_back({std::string(), channel.offsetSeconds});
        for (std::size_t i = 0; i < part.channels.size(); ++i)
            cameras[part.channelIndex[i] + 1].recording =
                filebytes::Absolute(bytes(part.channels[i].recording)).toStdString();
        std::string why;
        auto plan = ScanForPrivacy(cameras, part.from, part.to, finder,
                                   [&](double f) { return step(at, m_weights.blur, done + weight * f, "blur"); }, {},
                                   &why);
        if (m_cancelled)
            return false;
        if (!plan) {
            m_result.phoneCopyError = sentence(
                "The faces and number plates could not be found, so no copy to share was made: " + why);
            return false;
        }
        m_blurPlans.push_back(std::make_shared<const PrivacyPlan>(std::move(*plan)));
        m_reviewed.push_back(false);
        done += weight;
    }
    // kestrelexport lists a plan it found of the request's recording alone.
    if (!across() && !m_request.blurPlan && !m_blurPlans.empty())
        m_result.blurPlan = m_blurPlans.front();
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
    // Each recording's share with the cameras whose clips go with the front's, composed as the
    // player shows them.
    std::vector<BurnInPiece> pieces;
    // What the copy's frames were blurred with, as they were written: the counts say that.
    const auto coverage = std::make_shared<PrivacyCoverage>();
    // The report's frame comes from the copy's decoding where the copy is made.
    double momentOwn = 0;
    const Part* momentPart = m_request.report ? &partAt(reportMoment(), &momentOwn) : nullptr;
    for (std::size_t p = 0; p < m_parts.size(); ++p) {
        const Part& part = m_parts[p];
        BurnInPiece piece;
        piece.source = part.recording.toStdString();
        piece.from = part.from;
        piece.to = part.to;
        piece.samplesStart = part.start;
        if (momentPart == &part) {
            piece.momentSeconds = momentOwn;
            piece.momentFrame = &m_momentFrame;
        }
        // Each camera's number in the part's blur plan: the front 0, the others by their place in
        // the request's list of the capture.
        std::vector<int> planCameras{0};
        const std::vector<ClipExportChannel>& channels = cameras();
        for (std::size_t i = 0; i < channels.size() && i < m_channelClips.size(); ++i) {
            const bool written = m_channelClips[i].written
                || (p < m_partChannelClips[i].size() && m_partChannelClips[i][p].written);
            const ClipExportChannel* same = nullptr;
            for (const ClipExportChannel& other : part.channels)
                if (!same && other.word == channels[i].word)
                    same = &other;
            if (!written || !same)
                continue;
            QString title = QString::fromStdString(same->word).replace(u'-', u' ');
            if (!title.isEmpty())
                title[0] = title[0].toUpper();
            piece.others.push_back({filebytes::Absolute(bytes(same->recording)).toStdString(), title.toStdString(),
                                    same->offsetSeconds});
            // The reviewed plan knows a later recording's cameras by their role in the request's list.
            const bool byRole = p < m_reviewed.size() && m_reviewed[p] && part.index != 0;
            planCameras.push_back(byRole ? reviewedCamera(same->word)
                                         : int(part.channelIndex[std::size_t(same - part.channels.data())]) + 1);
        }
        // The large camera by its place among the cameras this piece has.
        const auto large = std::find(planCameras.begin(), planCameras.end(), m_request.channelLarge);
        piece.layout = ChannelLayoutFromCode(m_request.channelLayout, int(piece.others.size()) + 1,
                                             large == planCameras.end() ? 1 : int(large - planCameras.begin()));
        if (p < m_blurPlans.size()) {
            // A plan of the part alone is of recording 0; the reviewed one of the whole span.
            const int recording = m_reviewed[p] ? part.index : 0;
            piece.blur = [plan = m_blurPlans[p], planCameras, coverage, p, recording](int camera, double seconds) {
                const int planCamera =
                    camera >= 0 && camera < int(planCameras.size()) ? planCameras[std::size_t(camera)] : -1;
                std::vector<PrivacyBox> boxes = plan->BoxesInRecording(planCamera, recording, seconds);
                coverage->Add(int(p), camera, seconds, boxes);
                return boxes;
            };
        }
        pieces.push_back(std::move(piece));
    }
    const bool written = WriteBurnedInMp4(pieces, samples, m_request.miles, m_staging.FilePath(name).toStdString(),
                                          [&](double f) { return step(at, m_weights.mp4, f, "mp4"); }, &why)
        && m_staging.Seal(name, &why);
    if (m_cancelled)
        return;
    if (written) {
        // A phone copy that does not read back whole is kept out like one that failed.
        const auto copy = ClipCutter::Scan(m_staging.FilePath(name).toStdString(), 0, 1e9, {}, &why);
        if (copy && copy->videoFrames > 0) {
            m_files << name;
            if (!m_blurPlans.empty()) {
                // What the copy holds, frame by frame; across recordings each one's faces and
                // plates are followed on their own. The hand's work is the plans'.
                PrivacyCounts counts = coverage->Counts();
                // The reviewed plan serves several shares; its hand's work counts once.
                std::vector<std::shared_ptr<const PrivacyPlan>> plans = m_blurPlans;
                std::sort(plans.begin(), plans.end());
                plans.erase(std::unique(plans.begin(), plans.end()), plans.end());
                for (const auto& plan : plans) {
                    const PrivacyCounts own = plan->Counts();
                    counts.drawn += own.drawn;
                    counts.removed += own.removed;
                }
                m_result.blurred = counts;
            }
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
    for (const Part& part : m_parts) {
        for (const ClipExportChannel& channel : part.channels) {
            const QByteArray source = filebytes::Absolute(bytes(channel.recording));
            if (filebytes::Size(source) >= 0)
                data.sources.push_back({"Video (" + QString::fromStdString(channel.word) + ")",
                                        DecodeFileName(filebytes::FileName(source)), filebytes::Size(source),
                                        QString::fromLatin1(m_digests.Of(source))});
        }
    }
    // Each camera at the moment, in the recording that shows it.
    double own = 0;
    const Part& shows = partAt(m_moment, &own);
    const std::size_t part = std::size_t(&shows - m_parts.data());
    const std::vector<ClipExportChannel>& channels = cameras();
    for (std::size_t i = 0; i < channels.size() && i < m_channelClips.size(); ++i) {
        const ClipExportChannel* channel = nullptr;
        for (const ClipExportChannel& other : shows.channels)
            if (!channel && other.word == channels[i].word)
                channel = &other;
        const ChannelClipResult& clip = m_channelClips[i].written || part >= m_partChannelClips[i].size()
            ? m_channelClips[i]
            : m_partChannelClips[i][part];
        ClipReportChannel shown;
        shown.word = QString::fromStdString(channels[i].word);
        shown.seconds = own - (channel ? channel->offsetSeconds : 0.0);
        if (!clip.written || !channel) {
            shown.why = "no clip";
        } else if (m_moment < clip.from - 1e-6 || m_moment > clip.to + 1e-6) {
            shown.why = "not recording at this moment";
        } else {
            std::string why;
            shown.frame = FrameGrabber::Grab(channel->recording, std::max(0.0, shown.seconds), 640, &why);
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
    // The moment in the recording that shows it.
    double own = m_moment;
    const Part& shows = partAt(m_moment, &own);
    data.momentSeconds = own;
    data.recordingName = DecodeFileName(filebytes::FileName(shows.recording));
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
        // The span on the clock the samples keep: from the first sample of the clip to the last.
        if (!s.clock.empty()) {
            if (data.spanClockFrom.isEmpty())
                data.spanClockFrom = QString::fromStdString(s.clock);
            data.spanClockTo = QString::fromStdString(s.clock);
        }
    }
    if (across()) {
        for (const Part& part : m_parts)
            data.spanPieces << DecodeFileName(filebytes::FileName(part.recording)) + " " + FormatSeconds(part.from)
                                   + "\u2013" + FormatSeconds(part.to) + " s";
        data.joinNote = QString::fromStdString(m_result.joinNote);
        data.gapNote = QString::fromStdString(m_result.gapNote);
    }
    if (m_request.drive.recordings > 0) {
        const ClipExportDrive& drive = m_request.drive;
        data.drive.recordings = drive.recordings;
        data.drive.start = QString::fromStdString(drive.start);
        data.drive.durationSeconds = drive.durationSeconds;
        data.drive.distanceKm = drive.distanceKm;
        data.drive.topSpeedKmh = drive.topSpeedKmh;
        data.drive.events = drive.events;
    }
    for (const ClipMarkLine& mark : PlaceClipMarks(m_request.marks, m_result.from, m_result.to, m_result.cutStart, m_samples))
        data.marks.push_back({mark.clipSeconds, QString::fromStdString(mark.clock), mark.clockIsUtc, mark.hasPlace,
                              mark.latitude, mark.longitude, QString::fromStdString(mark.note)});
    if (!m_settingsPath.isEmpty() && !data.clockIsUtc)
        data.timeZoneNote = QString("UTC%1%2 (setup.ini)").arg(m_device.TIME_ZONE < 0 ? "\u2212" : "+")
                                .arg(std::abs(m_device.TIME_ZONE));
    std::string why;
    data.frame = m_momentFrame.isNull() ? FrameGrabber::Grab(shows.recording.toStdString(), own, kReportFrameWidth, &why)
        : m_momentFrame.width() > kReportFrameWidth
        ? m_momentFrame.scaledToWidth(kReportFrameWidth, Qt::SmoothTransformation)
        : m_momentFrame;
    if (!step(m_at, m_weights.report, 0.4, "report"))
        return false;

    const auto describe = [this](const QString& role, const QByteArray& path) {
        return ClipReportFile{role, DecodeFileName(filebytes::FileName(path)), filebytes::Size(path),
                              QString::fromLatin1(m_digests.Of(path))};
    };
    QString videoRole = UiTextIn(data.language, kTextVideoFile).trimmed();
    if (videoRole.endsWith(':'))
        videoRole.chop(1);
    if (videoRole.isEmpty())
        videoRole = "Video file";
    const auto telemetrySources = [&](const ClipTelemetry* telemetry) {
        if (telemetry)
            for (const QByteArray& source : telemetry->SourceFiles())
                data.sources.push_back(describe(m_addedTelemetry && source == m_addedTelemetry->TrackPath()
                                                    ? "GPS track (added)" : "Telemetry log",
                                                source));
    };
    if (!across()) {
        data.sources.push_back(describe(videoRole, m_recording));
        telemetrySources(m_telemetry);
    } else {
        // Every recording the span runs through, each with its telemetry, in order.
        for (const Part& part : m_parts) {
            data.sources.push_back(describe(videoRole, part.recording));
            telemetrySources(part.telemetry);
        }
        if (m_addedTelemetry)
            data.sources.push_back(describe("GPS track (added)", m_addedTelemetry->TrackPath()));
    }
    if (!m_settingsPath.isEmpty())
        data.sources.push_back(describe("Camera settings", m_settingsPath));
    // Stills the examiner made from several frames: shown after everything else, said to be no
    // recorded frame, their files among the sources so their sums can be checked.
    for (const std::string& path : m_request.stills) {
        std::string why;
        const std::optional<SavedStill> saved = ReadSavedStill(path, &why);
        if (!saved) {
            data.channelNotes << QString::fromStdString(sentence("A still from several frames is left out: " + why));
            continue;
        }
        const QRect& r = saved->region;
        ClipReportStill still;
        still.plain = saved->plain;
        still.still = saved->still;
        still.title = QString("%1 at %2 s, box %3,%4 %5\u00D7%6 px")
                          .arg(DecodeFileName(filebytes::FileName(QByteArray::fromStdString(saved->source))),
                               FormatSeconds(saved->seconds))
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height());
        still.note = QString("Made from %1 of %2 frames around that moment, each registered on the box by the object's "
                             "own motion and combined: it shows what those frames hold together and is not a frame "
                             "the camera recorded. Beside it the moment's frame, the box enlarged the plain way. The "
                             "steps that make it again are in %3.")
                         .arg(saved->used)
                         .arg(saved->asked)
                         .arg(DecodeFileName(filebytes::FileName(QByteArray::fromStdString(path))));
        data.stills.push_back(std::move(still));
        data.sources.push_back(describe("Still, steps", QByteArray::fromStdString(saved->stepsPath)));
        data.sources.push_back(describe("Still, frame", QByteArray::fromStdString(saved->framePath)));
        data.sources.push_back(describe("Still (several frames)", QByteArray::fromStdString(saved->stillPath)));
    }
    const auto partClip = [&](const QByteArray& name) {
        return std::any_of(m_parts.begin(), m_parts.end(),
                           [&](const Part& part) { return !m_joined && name == part.clipName + "." + part.suffix; });
    };
    const auto cameraOf = [&](const QByteArray& name) -> int {
        if (const qsizetype channel = m_channelNames.indexOf(name); channel >= 0)
            return int(channel);
        for (std::size_t i = 0; i < m_partChannelNames.size(); ++i)
            if (std::find(m_partChannelNames[i].begin(), m_partChannelNames[i].end(), name) != m_partChannelNames[i].end())
                return int(i);
        return -1;
    };
    for (const QByteArray& name : m_files) {
        QString role = "Camera settings";
        if (name == m_clipName + "." + m_suffix || partClip(name))
            role = "Evidence clip";
        else if (const int channel = cameraOf(name); channel >= 0)
            role = "Clip (" + QString::fromStdString(cameras()[std::size_t(channel)].word) + ")";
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
    if (!prepare() || !probe() || !resolveSpan() || !joinParts() || !checkDestination())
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
    if (m_request.report) {
        // The report lists the recordings with their hashes: read for that while the cut reads
        // them, rather than once more at the end.
        for (const Part& part : m_parts) {
            m_digests.Prefetch(part.recording);
            for (const ClipExportChannel& channel : part.channels)
                m_digests.Prefetch(filebytes::Absolute(bytes(channel.recording)));
        }
    }
    if (!step(0, 0, 0, "scan") || !scanSpan() || !placeFiles() || !cutVideo() || !cutChannels() || !writeTelemetry())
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
    m_madeFolders.keep = true;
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

std::string BlurSummary(const PrivacyCounts& counts)
{
    const auto some = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = "Faces and number plates blurred in the phone copy: " + some(counts.faces, "face", "faces")
        + " and " + some(counts.plates, "number plate", "number plates") + " in " + std::to_string(counts.framesWithBoxes)
        + " of " + some(counts.frames, "frame", "frames");
    std::vector<std::string> notes;
    if (counts.unsureBoxes > 0)
        notes.push_back(some(counts.unsureBoxes, "box", "boxes") + " covered where the finder had lost sight");
    if (counts.drawn > 0 || counts.removed > 0)
        notes.push_back(some(counts.drawn, "box", "boxes") + " drawn and " + std::to_string(counts.removed)
                        + " removed by hand");
    for (std::size_t i = 0; i < notes.size(); ++i)
        text += (i == 0 ? " (" : "; ") + notes[i] + (i + 1 == notes.size() ? ")" : "");
    // The finder misses what it was never shown: the copy is only as safe as the look it gets.
    return text + ". The blur is automatic help and can miss a face or a plate: check the whole copy before sharing it.";
}
