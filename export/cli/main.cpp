// kestrelexport: hands over a span of a dash-camera recording as a folder of files (the evidence
// clip cut without re-encoding, its telemetry log, GPX and CSV, the card's setup.ini, optionally
// a phone copy with the readouts burned in, and a PDF report), through export_core's
// RunClipExport. Links Qt Gui for the report's fonts, no widgets.

#include "captureclock.h"
#include "clipexport.h"
#include "containerclock.h"
#include "devicesettings.h"
#include "drive.h"
#include "drivefinder.h"
#include "drivesummary.h"
#include "filebytes.h"
#include "filenamecodec.h"
#include "maplanguage.h"
#include "markstore.h"
#include "playersettings.h"
#include "programpaths.h"
#include "recordingfiles.h"
#include "recordlistmodel.h"
#include "recordrowstore.h"
#include "stillexport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kExitUsage = 1;
// The evidence files are complete and in place; the phone copy asked for is not.
constexpr int kExitWithoutPhoneCopy = 5;
// The front's evidence is complete and in place; another camera of its capture is not (its file
// could not be used or cut). Said before 5 when both hold: the evidence comes first.
constexpr int kExitWithoutCamera = 6;

const char kUsage[] =
    "usage: kestrelexport [options] RECORDING --from SECONDS --to SECONDS\n"
    "       kestrelexport [options] RECORDING --event N [--before SECONDS] [--after SECONDS]\n"
    "       kestrelexport RECORDING --still SECONDS --region X,Y,W,H [--frames N] [--scale S] [--out DIR]\n"
    "Writes NAME_FROM-TO.asf (the span, cut without re-encoding: the camera's own bytes), .LOG,\n"
    ".gpx, .csv, the card's setup.ini and NAME_FROM-TO-report.pdf into a new folder\n"
    "\"Kestrelview clips/NAME_FROM-TO\" beside your Pictures folder, or into DIR. FROM and TO are\n"
    "decimal seconds (at least 0.1 s apart), written with one decimal. A span that runs past the\n"
    "recording's end goes on into the recordings that follow it in its drive.\n"
    "Options:\n"
    "  --out DIR        write into DIR instead (never onto the memory card)\n"
    "  --event N        the span around G-sensor event N (1 is the first), from its peak\n"
    "                   --before seconds before to --after seconds after (10 each)\n"
    "  --mp4            also write NAME_FROM-TO-overlay.mp4, a copy for phones with the speed,\n"
    "                   G, position and date and time burned in\n"
    "  --mph            speeds in that copy in mph (default km/h)\n"
    "  --blur           make that copy (NAME_FROM-TO-overlay.mp4) with the faces and number plates\n"
    "                   the program finds blurred, to share; lists what it found. The evidence\n"
    "                   and the other files stay as they are\n"
    "  --no-report      leave out the PDF report\n"
    "  --no-marks       leave out the marks you made in the player (its marks.json in your data\n"
    "                   folder, only read): by default those in the span are listed in the report\n"
    "                   and in the CSV's last column \"mark\", on the exported camera's clock\n"
    "  --add-still FILE show in the report a still made from several frames (its NAME-still.txt, the\n"
    "                   pictures beside it), marked as made from several frames; may be repeated\n"
    "  --front-only     only this recording, not the other cameras of its capture (by default\n"
    "                   the rear's, interior's... clips over the same span go with it, and a\n"
    "                   rear's or another camera's file named exports its capture, the front leading)\n"
    "  --layout N       how the phone copy shows the other cameras: 0 insets in the front's\n"
    "                   top-right corner, 1 side by side, 2 the next camera large with the front\n"
    "                   as the inset, 3 the front alone (default: the player's layout)\n"
    "  --track FILE     a GPS track (GPX or NMEA) placed on the recording by its UTC times, as\n"
    "                   the player's \"Load GPS track\u2026\" places it: its positions (and its speeds\n"
    "                   where the camera logs none) go into the route files, the report and the\n"
    "                   phone copy\n"
    "  --track-offset S moves the track S seconds later on the picture (negative: earlier)\n"
    "  --examiner NAME  the person examining the recording, named in the report\n"
    "  --still SECONDS  instead of a clip, a still of the region X,Y,W,H (--region, in the recording's\n"
    "                   pixels at that moment) made from --frames N frames around it (default 9),\n"
    "                   enlarged --scale S times (1 to 4, default 4): writes NAME_SECONDS-frame.png\n"
    "                   (that frame's region enlarged the plain way), NAME_SECONDS-still.png and\n"
    "                   NAME_SECONDS-still.txt (every step, to reproduce it) into DIR, else the clips folder\n"
    "  --language CODE  language of the report's texts (en, de, fr, ...; default: the player's)\n"
    "  --quiet          no progress line\n"
    "  --               ends the options (for a recording whose name starts with '-')\n"
    "  --help, --version\n"
    "Exit status: 0 done, 1 bad span, event, destination or option, 2 missing file, 3 cut or\n"
    "write failed, 5 done but the phone copy failed, 6 done but a camera of the capture was left\n"
    "out (its file is missing, no regular file, unreadable, cut short or a link out of the card),\n"
    "129/130/143 stopped by SIGHUP/SIGINT/SIGTERM; on any failure or stop nothing is left behind.\n";

// The signal that asked the export to stop, 0 while none did.
volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int signal)
{
    if (g_stopSignal == 0)
        g_stopSignal = signal;
}

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Seconds as people type them: digits with an optional decimal point, nothing else (no "0x10",
// no exponent, no "inf").
std::optional<double> parseSeconds(const char* text)
{
    static const std::regex kDecimal(R"([+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+))");
    if (!std::regex_match(text, kDecimal))
        return std::nullopt;
    const double value = std::strtod(text, nullptr);
    if (!std::isfinite(value) || std::fabs(value) > 1e7)
        return std::nullopt;
    return value;
}

std::optional<int> parseEventNumber(const char* text)
{
    static const std::regex kWhole(R"(\+?[0-9]{1,6})");
    if (!std::regex_match(text, kWhole))
        return std::nullopt;
    return std::atoi(text);
}

// "X,Y,W,H" in whole pixels, width and height at least 1.
std::optional<QRect> parseRegion(const char* text)
{
    static const std::regex kRegion(R"(\+?([0-9]{1,5}),\+?([0-9]{1,5}),\+?([0-9]{1,5}),\+?([0-9]{1,5}))");
    std::cmatch parts;
    if (!std::regex_match(text, parts, kRegion))
        return std::nullopt;
    const QRect region(std::stoi(parts[1]), std::stoi(parts[2]), std::stoi(parts[3]), std::stoi(parts[4]));
    if (region.width() < 1 || region.height() < 1)
        return std::nullopt;
    return region;
}

// One sentence that ends in exactly one period.
std::string sentence(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text + ".";
}

int usage(const std::string& why)
{
    std::fprintf(stderr, "kestrelexport: %s\n", sentence(why).c_str());
    std::fputs("Try 'kestrelexport --help'.\n", stderr);
    return kExitUsage;
}

// The progress line on standard error: for work that lasts more than a second, redrawn in place
// on a terminal, one line per stage and tenth otherwise.
class ProgressLine {
public:
    explicit ProgressLine(bool quiet) : m_quiet(quiet), m_terminal(::isatty(2) == 1) { m_clock.start(); }

    void show(double fraction, const std::string& stage)
    {
        const int percent = int(std::lround(fraction * 100));
        if (m_quiet || m_clock.elapsed() < 1000 || (stage == m_stage && percent == m_percent))
            return;
        if (!m_terminal && stage == m_stage && percent / 10 == m_percent / 10)
            return;
        m_stage = stage;
        m_percent = percent;
        std::fprintf(stderr, m_terminal ? "\rkestrelexport: %-6s %3d%%" : "kestrelexport: %-6s %3d%%\n", stage.c_str(),
                     percent);
        std::fflush(stderr);
        m_shown = true;
    }
    void end()
    {
        if (m_shown && m_terminal)
            std::fputc('\n', stderr);
    }

private:
    bool m_quiet;
    bool m_terminal;
    QElapsedTimer m_clock;
    std::string m_stage;
    int m_percent = -1;
    bool m_shown = false;
};

// The capture a recording belongs to, paired as the player's list pairs it: its front (the
// recording itself when it leads the capture) and the other cameras, each with its start after
// the front's. A rear's, interior's or side camera's file leads to its whole capture, as naming
// the front does.
struct Capture {
    std::string front;
    std::vector<ClipExportChannel> others;
};

Capture captureOf(const std::string& recording)
{
    Capture capture{recording, {}};
    const QFileInfo file(DecodeFileName(QByteArray::fromStdString(recording)));
    // QFileInfo and QDir would look a name that is no UTF-8 up changed: asked by its bytes.
    if (!IsRegularFileAt(file.filePath()))
        return capture;
    const QString path = QDir::cleanPath(file.absoluteFilePath());
    // Its own folder lists it; a camera that keeps each channel in a folder of its own ("Back"
    // beside "Front") pairs it in the front's folder.
    QStringList folders{file.absolutePath()};
    const QString own = QDir(file.absolutePath()).dirName().toLower();
    const QDir parent(QFileInfo(file.absolutePath()).path());
    if (parent.path() != file.absolutePath()) {
        for (const QString& sibling : FolderNamesIn(parent.path())) {
            if (PartnerFolderNames(parent.filePath(sibling)).contains(own))
                folders << parent.filePath(sibling);
        }
    }
    for (const QString& folder : folders) {
        LoadRecordFolderModel(folder, RecordingExtensions());
        for (int row = 0; row < RecordCount; ++row) {
            const QString listed = ActiveRecordRowStore().cell(row, RecordRowStore::kFileNameColumn);
            const std::vector<CaptureChannel> channels = ChannelsOfRecording(RecordFolder + listed);
            const bool holds = std::any_of(channels.begin(), channels.end(), [&](const CaptureChannel& channel) {
                return QDir::cleanPath(channel.file) == path;
            });
            if (!holds)
                continue;
            const std::vector<ChannelOffset> offsets = CaptureStartOffsets(channels);
            capture.front = channels.front().file == path ? recording : EncodeFileName(channels.front().file).toStdString();
            for (std::size_t i = 1; i < channels.size(); ++i)
                capture.others.push_back({EncodeFileName(channels[i].file).toStdString(),
                                          ChannelRoleWord(channels[i].role).toStdString(), offsets[i].seconds});
            return capture;
        }
    }
    return capture;
}

// The user's marks of the recordings from the named one on, as the player keeps them (its store
// in the user's data folder, read and never written) on the request's time line. They are kept on
// each front's clock; the time line is the named camera's own, so a rear named alone has each
// mark its capture's start offset earlier, and runs on by its own files' lengths.
void addMarks(ClipExportRequest& request, const Drive& drive, int at, ChannelRole role)
{
    const QString storePath = MarkStore::UserFilePath();
    if (storePath.isEmpty())
        return;
    const MarkStore store(storePath, MarkStore::Access::ReadOnly);
    double lineStart = 0;  // where the recording begins on the request's time line
    for (int i = at; i < drive.count(); ++i) {
        const DriveRecording& recording = drive.recording(i);
        const std::vector<CaptureChannel>& channels = recording.capture.channels;
        const auto camera = std::find_if(channels.begin(), channels.end(),
                                         [role](const CaptureChannel& channel) { return channel.role == role; });
        if (camera == channels.end())
            break;  // the export's time line ends where the camera's files do
        double offset = 0;
        double duration = recording.durationSeconds;
        if (camera != channels.begin()) {
            offset = CaptureStartOffsets(channels)[std::size_t(camera - channels.begin())].seconds;
            duration = ReadContainerTimes(camera->file).durationSeconds.value_or(duration);
        }
        for (const RecordingMark& mark : store.Marks(recording.file())) {
            // A mark past the length the drive knows stays at its end, as the player shows it.
            const double seconds = recording.durationSeconds > 0 ? std::min(mark.seconds, recording.durationSeconds)
                                                                 : mark.seconds;
            request.marks.push_back({lineStart + seconds - offset, mark.note.toStdString(),
                                     mark.hasPlace ? std::optional(mark.latitude) : std::nullopt,
                                     mark.hasPlace ? std::optional(mark.longitude) : std::nullopt});
        }
        lineStart += duration;
    }
}

// The recordings that follow the named one in its drive (grouped as the player's list groups
// them), each with its capture's other cameras unless frontOnly; the drive summed up for the
// report; and, with withMarks, the user's marks. A recording of no drive, or the drive's last,
// has no followers and no summary.
void addDrive(ClipExportRequest& request, bool frontOnly, bool withMarks)
{
    const QFileInfo file(DecodeFileName(QByteArray::fromStdString(request.recording)));
    if (!IsRegularFileAt(file.filePath()))
        return;
    const QString path = file.absoluteFilePath();
    // The card's G limits, so the drive's events are counted as the export marks them.
    DigestOptions options;
    options.recordAsMile = request.recordAsMile;
    const QByteArray settingsPath = filebytes::FindCameraSettings(EncodeFileName(file.absolutePath()));
    if (!settingsPath.isEmpty()) {
        if (const auto text = filebytes::Read(settingsPath, 1 << 20)) {
            DeviceSettings device;
            ParseDeviceSettings(*text, device);
            options.limits = {device.G_LIMITX, device.G_LIMITY, device.G_LIMITZ};
        }
    }
    const Drive drive = FindDrive(path, options);
    const int at = drive.indexOf(path);
    if (at < 0)
        return;
    // The camera named: the front, or the same camera of each capture after it.
    const auto& named = drive.recording(at).capture.channels;
    std::size_t role = 0;
    for (std::size_t i = 0; i < named.size(); ++i)
        if (QDir::cleanPath(QFileInfo(named[i].file).absoluteFilePath()) == QDir::cleanPath(path))
            role = i;
    if (withMarks)
        addMarks(request, drive, at, named[role].role);
    if (drive.count() < 2)
        return;
    for (int i = at + 1; i < drive.count(); ++i) {
        const std::vector<CaptureChannel>& channels = drive.recording(i).capture.channels;
        const CaptureChannel* same = nullptr;
        for (const CaptureChannel& channel : channels)
            if (!same && channel.role == named[role].role)
                same = &channel;
        if (!same)
            break;
        ClipExportFollowing next;
        next.recording = EncodeFileName(same->file).toStdString();
        next.gapBeforeSeconds = drive.recording(i).gapBeforeSeconds;
        if (!frontOnly && role == 0) {
            const std::vector<ChannelOffset> offsets = CaptureStartOffsets(channels);
            for (std::size_t c = 1; c < channels.size(); ++c)
                next.channels.push_back({EncodeFileName(channels[c].file).toStdString(),
                                         ChannelRoleWord(channels[c].role).toStdString(), offsets[c].seconds});
        }
        request.following.push_back(std::move(next));
    }

    std::vector<std::optional<RecordingDigest>> digests;
    for (const DriveRecording& recording : drive.recordings()) {
        DigestOptions own = options;
        own.durationSeconds = recording.durationSeconds;
        digests.push_back(DigestRecording(recording.file(), own));
    }
    const DriveSummary summary = SummarizeDrive(drive, digests);
    request.drive.recordings = summary.recordings;
    request.drive.durationSeconds = summary.durationSeconds;
    if (summary.startSeconds)
        request.drive.start = QDateTime::fromMSecsSinceEpoch(qint64(*summary.startSeconds * 1000), Qt::UTC)
                                  .toString("yyyy-MM-ddTHH:mm:ss")
                                  .toStdString();
    if (summary.distanceMetres)
        request.drive.distanceKm = *summary.distanceMetres / 1000;
    if (summary.topSpeedKmh)
        request.drive.topSpeedKmh = *summary.topSpeedKmh;
    request.drive.events = summary.eventCount;
}

}  // namespace

int main(int argc, char** argv)
{
    catchStopSignals();
    // The report is painted off screen; no display is needed or used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (an unset XDG_RUNTIME_DIR, font fallbacks) are not the user's business here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "kestrelexport: %s\n", qPrintable(message));
    });
    QGuiApplication app(argc, argv);

    ClipExportRequest request;
    request.programVersion = KESTREL_VERSION;
    bool quiet = false;
    bool frontOnly = false;
    bool withMarks = true;
    std::optional<int> layout;
    bool trackOffset = false;
    bool options = true;
    std::optional<std::string> language;
    std::optional<double> still;
    std::optional<QRect> region;
    std::optional<int> stillFrames;
    std::optional<int> stillScale;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && arg == "--version") {
            std::printf("kestrelexport %s\n", KESTREL_VERSION);
            return 0;
        } else if (options && (arg == "--quiet" || arg == "-q")) {
            quiet = true;
        } else if (options && arg == "--mp4") {
            request.mp4 = true;
        } else if (options && arg == "--blur") {
            request.blur = true;
        } else if (options && arg == "--mph") {
            request.miles = true;
        } else if (options && arg == "--no-report") {
            request.report = false;
        } else if (options && arg == "--front-only") {
            frontOnly = true;
        } else if (options && arg == "--no-marks") {
            withMarks = false;
        } else if (options && arg == "--layout") {
            const char* text = value();
            const std::string_view code = text ? text : "";
            if (code.size() != 1 || code[0] < '0' || code[0] > '3')
                return usage("--layout needs 0, 1, 2 or 3");
            layout = code[0] - '0';
        } else if (options && (arg == "--from" || arg == "--to" || arg == "--before" || arg == "--after")) {
            const char* text = value();
            const auto seconds = text ? parseSeconds(text) : std::nullopt;
            if (!seconds)
                return usage(std::string(arg) + " needs a number of seconds, such as 12 or 12.5");
            if (arg == "--from")
                request.from = *seconds;
            else if (arg == "--to")
                request.to = *seconds;
            else if (arg == "--before")
                request.before = *seconds;
            else
                request.after = *seconds;
        } else if (options && arg == "--event") {
            const char* text = value();
            const auto number = text ? parseEventNumber(text) : std::nullopt;
            if (!number)
                return usage("--event needs an event number (1 is the first)");
            request.event = *number;
        } else if (options && arg == "--still") {
            const char* text = value();
            still = text ? parseSeconds(text) : std::nullopt;
            if (!still || *still < 0)
                return usage("--still needs the moment in seconds, such as 12.4");
        } else if (options && arg == "--region") {
            const char* text = value();
            region = text ? parseRegion(text) : std::nullopt;
            if (!region)
                return usage("--region needs X,Y,W,H in whole pixels, such as 640,360,200,100");
        } else if (options && (arg == "--frames" || arg == "--scale")) {
            const char* text = value();
            const auto number = text ? parseEventNumber(text) : std::nullopt;
            if (arg == "--frames") {
                if (!number || *number < 1 || *number > 61)
                    return usage("--frames needs a number of frames from 1 to 61");
                stillFrames = *number;
            } else {
                if (!number || *number < 1 || *number > 4)
                    return usage("--scale needs 1, 2, 3 or 4");
                stillScale = *number;
            }
        } else if (options && arg == "--out") {
            const char* text = value();
            if (!text || !*text)
                return usage("--out needs a folder");
            request.outDir = text;
        } else if (options && arg == "--track") {
            const char* text = value();
            if (!text || !*text)
                return usage("--track needs a GPX or NMEA file");
            request.addedTrack = text;
        } else if (options && arg == "--track-offset") {
            const char* text = value();
            const auto seconds = text ? parseSeconds(text) : std::nullopt;
            if (!seconds)
                return usage("--track-offset needs a number of seconds, such as -2 or 1.5");
            request.addedTrackOffsetSeconds = *seconds;
            trackOffset = true;
        } else if (options && arg == "--add-still") {
            const char* text = value();
            if (!text || !*text)
                return usage("--add-still needs the steps file of a still (NAME-still.txt)");
            request.stills.push_back(text);
        } else if (options && arg == "--examiner") {
            const char* text = value();
            if (!text || !*text)
                return usage("--examiner needs a name");
            request.examiner = text;
        } else if (options && arg == "--language") {
            const char* text = value();
            if (!text)
                return usage("--language needs a language code");
            language = text;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option " + std::string(arg));
        } else if (request.recording.empty()) {
            request.recording = argv[i];
        } else {
            return usage("one recording at a time");
        }
    }
    if (request.recording.empty())
        return usage("name the recording to export");
    if (still || region || stillFrames || stillScale) {
        if (!still || !region)
            return usage("a still needs both --still SECONDS and --region X,Y,W,H");
        if (request.from || request.to || request.event)
            return usage("give either a span or --still, not both");
        StillRequest stillRequest;
        stillRequest.recording = request.recording;
        stillRequest.seconds = *still;
        stillRequest.region = *region;
        stillRequest.frames = stillFrames.value_or(9);
        stillRequest.scale = stillScale.value_or(4);
        stillRequest.outFolder = request.outDir;
        stillRequest.programVersion = KESTREL_VERSION;
        const StillExportResult made = RunStillExport(stillRequest);
        if (made.exitCode != kClipExportOk) {
            std::fprintf(stderr, "kestrelexport: %s\n", sentence(made.error).c_str());
            return made.exitCode;
        }
        for (const std::string& file : made.files)
            std::printf("%s\n", file.c_str());
        if (!quiet)
            std::fprintf(stderr, "kestrelexport: still from %d of %zu frames (decoded in %.2f s, combined in %.2f s).\n",
                         made.still.used, made.still.steps.size(), made.decodeSeconds, made.combineSeconds);
        return 0;
    }
    if (!frontOnly) {
        Capture capture = captureOf(request.recording);
        request.recording = capture.front;
        request.channels = std::move(capture.others);
    }
    if (trackOffset && request.addedTrack.empty())
        return usage("--track-offset goes with --track");
    if (request.event && (request.from || request.to))
        return usage("give either --from/--to or --event, not both");
    if (!request.event && (!request.from || !request.to))
        return usage("give the span with --from and --to, or an event with --event");

    // The player's settings, found as the player finds them (beside the program while it may
    // write there, else in the user's config folder): the log's speed unit, and the language in
    // use when the player has stored one.
    PlayerSettingsPath = SettingsPathInUse(ProgramDirectory());
    request.recordAsMile = ReadRecordAsMile();
    // The player's layout for a capture of as many cameras.
    const int cameras = int(request.channels.size()) + 1;
    request.channelLayout = layout ? *layout : ReadChannelLayout(cameras);
    if (!layout)
        request.channelLarge = ReadLargeChannel(cameras);
    addDrive(request, frontOnly, withMarks);
    if (language)
        request.language = *language;
    else if (QFileInfo::exists(PlayerSettingsPath))
        request.language = MapLanguageCode(ReadDefaultLang());

    // A seam for tests: "STAGE" or "STAGE:FRACTION" makes the export stop itself (SIGSTOP) when
    // it reaches that stage (and that fraction of the whole job), so a test can signal it there.
    const QByteArray holdAt = qgetenv("KESTRELEXPORT_HOLD_AT");
    const std::string holdStage = holdAt.split(':').value(0).toStdString();
    const double holdFraction = holdAt.contains(':') ? holdAt.split(':').value(1).toDouble() : 0.0;
    bool held = false;
    ProgressLine line(quiet);
    const ClipExportResult result = RunClipExport(request, [&](double fraction, const std::string& stage) {
        if (!held && !holdStage.empty() && stage == holdStage && fraction >= holdFraction) {
            held = true;
            std::raise(SIGSTOP);
        }
        if (g_stopSignal != 0)
            return false;
        line.show(fraction, stage);
        return true;
    });
    line.end();
    if (result.exitCode == kClipExportCancelled && g_stopSignal != 0)
        return 128 + int(g_stopSignal);
    if (result.exitCode != kClipExportOk) {
        std::fprintf(stderr, "kestrelexport: %s\n", sentence(result.error).c_str());
        return result.exitCode;
    }
    if (!quiet && result.cutStart < result.from - 0.0005)
        std::fprintf(stderr, "kestrelexport: the video starts %.2f s early, at the key frame at %.2f s.\n",
                     result.from - result.cutStart, result.cutStart);
    for (const std::string& file : result.files)
        std::printf("%s\n", file.c_str());
    for (const std::string& note : result.channelNotes)
        std::fprintf(stderr, "kestrelexport: %s\n", note.c_str());
    if (!result.joinNote.empty())
        std::fprintf(stderr, "kestrelexport: %s\n", result.joinNote.c_str());
    if (!result.gapNote.empty())
        std::fprintf(stderr, "kestrelexport: %s\n", result.gapNote.c_str());
    if (!result.telemetryNote.empty())
        std::fprintf(stderr, "kestrelexport: %s\n", result.telemetryNote.c_str());
    if (result.blurred)
        std::fprintf(stderr, "kestrelexport: %s\n", BlurSummary(*result.blurred).c_str());
    if (result.blurPlan && !quiet) {
        // Each face and plate followed: which camera, and from when to when in the recording.
        for (std::size_t c = 0; c < result.blurPlan->cameras.size(); ++c) {
            const PrivacyCamera& camera = result.blurPlan->cameras[c];
            const std::string word = c == 0 ? "front" : request.channels[c - 1].word;
            for (const PrivacyTrack& track : camera.tracks) {
                const int first = track.boxes.begin()->first, last = track.boxes.rbegin()->first;
                std::fprintf(stderr, "kestrelexport:   %s %d (%s): %.2f-%.2f s, %zu frames\n",
                             track.kind == PrivacyKind::Face ? "face" : "number plate", track.id, word.c_str(),
                             camera.frameSeconds[std::size_t(first)], camera.frameSeconds[std::size_t(last)],
                             track.boxes.size());
            }
        }
    }
    if (!result.phoneCopyError.empty())
        std::fprintf(stderr, "kestrelexport: the phone copy was not made: %s\n", sentence(result.phoneCopyError).c_str());
    if (result.camerasLeftOut > 0)
        return kExitWithoutCamera;
    if (!result.phoneCopyError.empty())
        return kExitWithoutPhoneCopy;
    return 0;
}
