// kestreltrack: writes the telemetry of a dash-camera ".LOG", or of a
// recording (its log, sidecars or what it holds, as the player finds them), as
// CSV, GPX, GeoJSON or timed samples on standard output, or the G-sensor
// events the player marks on its slider.

#include "bytesource.h"
#include "devicesettings.h"
#include "drivefinder.h"
#include "drivetrack.h"
#include "externaltrack.h"
#include "filenamecodec.h"
#include "gsensorevents.h"
#include "logtrack.h"
#include "mp4file.h"
#include "recordingtelemetry.h"
#include "sidecarfile.h"
#include "telemetrylogparser.h"
#include "telemetrylogpath.h"
#include "telemetrylogtext.h"
#include "timedevents.h"
#include "trackexport.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Exit statuses the usage text lists; main, runRecording and runDrive hand them straight back as
// the process's status, and every warning printed after a successful write still leaves the status
// at 0.
constexpr int kExitNoRecord = 1;
constexpr int kExitUsageOrFile = 2;
// exiftool, asked for telemetry our readers do not know, gave no answer in time.
constexpr int kExitExiftoolTimedOut = 3;

// The signal that asked kestreltrack to stop, 0 while none did: it ends an exiftool run (and
// whatever exiftool started) at once rather than leaving it behind.
volatile std::sig_atomic_t g_stopSignal = 0;

// The handler only stores into a volatile sig_atomic_t. That is the one kind of plain variable a
// handler may write. The work of stopping is left to the code that polls g_stopSignal.
void onStopSignal(int signal)
{
    // Only the first signal is kept, so a SIGTERM that follows a SIGINT does not replace it. That
    // first signal is the one raised again once catching ends.
    if (g_stopSignal == 0)
        g_stopSignal = signal;
}

// While exiftool may run: a stop signal is noted, the run ended, then the signal taken as usual.
void catchStopSignals(bool catching)
{
    // Zero-initialised, so sa_flags is 0 and no flag such as SA_RESTART is set.
    struct sigaction action {};
    // Turning catching off sets the default action, not whatever handler was installed before
    // catching began.
    action.sa_handler = catching ? &onStopSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    // The default action must be back in place before the signal is raised again. Otherwise raise
    // would only call onStopSignal once more and the process would go on. For these three signals
    // the default action ends the process.
    if (!catching && g_stopSignal != 0)
        std::raise(g_stopSignal);
}

const char kUsage[] =
    "usage: kestreltrack [--format csv|gpx|geojson|samples] FILE.LOG|RECORDING\n"
    "       kestreltrack --events FILE.LOG|RECORDING [--setup SETUP.INI]\n"
    "       kestreltrack [--format ...] --track TRACK.gpx|TRACK.nmea [--offset S] RECORDING\n"
    "       kestreltrack [--format ...] --drive RECORDING\n"
    "Writes the telemetry of a log, or of a recording (the log beside it, else its\n"
    "sidecars, else what it holds), to standard output (default: csv).\n"
    "samples: time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source.\n"
    "--events writes its G-sensor events instead (start_sample,peak_sample,axis,peak_g),\n"
    "with the limits of SETUP.INI, else of the setup.ini or setup.bak beside the log,\n"
    "else the camera's defaults (X 1.0, Y 1.0, Z 2.0 g).\n"
    "--track places a GPS track (GPX or NMEA) on the recording by its UTC times,\n"
    "moved by --offset seconds. --log-kmh: the log's speeds are km/h (else mph).\n"
    "--drive writes the track of the whole drive RECORDING belongs to (the recordings\n"
    "of its folder that follow each other within seconds), times on the drive's clock.\n"
    "--no-exiftool: never ask exiftool for telemetry our readers do not know;\n"
    "--exiftool-timeout S: wait at most S seconds for its answer (default 20).\n"
    "Exit status: 0 done, 1 a log without a complete record, 2 a usage error or a file\n"
    "that cannot be read, 3 exiftool gave no answer in time.\n";

// The match ignores case on the name's side only, so the suffix must be passed in lower case. For
// example, "CLIP.MP4" matches ".mp4", but no name would match ".MP4".
bool hasSuffix(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        // The cast to unsigned char keeps bytes above 127, as in non-ASCII names, from reaching
        // tolower as negative values, which would be undefined.
        if (std::tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + i])) != suffix[i])
            return false;
    }
    return true;
}

// A recording rather than a log: an ISO media file by its content, or a name
// the player lists as a recording.
bool isRecording(const char* path)
{
    // The name is checked first, so a listed extension counts as a recording in any case without
    // opening the file.
    for (const char* extension : {".asf", ".mp4", ".mov", ".mkv", ".ts", ".avi"}) {
        if (hasSuffix(path, extension))
            return true;
    }
    // A .log name is never probed as media, whatever its bytes hold.
    if (hasSuffix(path, ".log"))
        return false;
    // For any other name the file's content decides. An unopenable path gives false, so it is
    // handled as a log, and the log reader reports the open error.
    FileByteSource source;
    Mp4File file;
    return source.open(path) && file.open(source);
}

// Flushing after every write makes a full disk or a closed pipe show up here, with errno set,
// rather than unnoticed at exit. Callers then return 2 and print none of their warnings.
bool writeOut(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "kestreltrack: cannot write the output: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

// The limits the player uses for this log: the given settings file, else the
// one in the log's folder, else the camera's defaults. False, with the file's
// name in settingsFile, when a settings file cannot be read.
bool eventLimits(const char* logPath, const char* setupPath, GSensorLimits& limits, QString& settingsFile)
{
    // A given settings file is used as named, so a missing one fails in ReadDeviceSettings and is
    // reported rather than silently replaced.
    if (setupPath) {
        settingsFile = DecodeFileName(setupPath);
    } else {
        settingsFile = FindDeviceSettingsFile(QFileInfo(DecodeFileName(logPath)).absolutePath());
        // No settings file beside the log is not an error: limits is left exactly as the caller
        // passed it.
        if (settingsFile.isEmpty())
            return true;
    }
    DeviceSettings settings;
    if (!ReadDeviceSettings(settingsFile, settings))
        return false;
    // Only the three G limits are taken from the settings; nothing else in them affects the
    // output.
    limits = {settings.G_LIMITX, settings.G_LIMITY, settings.G_LIMITZ};
    return true;
}

// With why null only the usage text is printed; main does this when no file was named.
int usageError(const char* why)
{
    if (why)
        std::fprintf(stderr, "kestreltrack: %s\n", why);
    std::fputs(kUsage, stderr);
    return kExitUsageOrFile;
}

// The outputs of a camera log, byte for byte the same whether the log was
// named itself or through its recording.
int logOutputs(const char* path, const TelemetryTrack& track, const TelemetryParseReport& report,
               const TelemetryLogText& text, bool events, TrackFormat format, const GSensorLimits& limits)
{
    // With events set, the chosen format is not used; main already refuses --events together with
    // --format.
    TrackExport out;
    if (events)
        out.text = FormatGSensorEventsCsv(DetectGSensorEvents(track, track.sampleCount, limits, &report.whole));
    else if (format == TrackFormat::Gpx) {
        // GPX points carry the camera's clock where its records hold one.
        std::vector<std::string> times(static_cast<std::size_t>(track.sampleCount));
        // Each sample gets the date of its own record's pass, or an empty string when that pass
        // holds no date the record parser can read.
        for (int i = 0; i < track.sampleCount; ++i)
            times[static_cast<std::size_t>(i)] = RecordDateTime(text.pass(i)).value_or(std::string());
        out = ExportTrack(track, report, format, &times);
    } else
        out = ExportTrack(track, report, format);
    // When the write fails, the warnings below are not printed.
    if (!writeOut(out.text))
        return kExitUsageOrFile;

    // Passes before the last one that were not whole are malformed records;
    // the last pass may just be the empty one after a final line break.
    int malformed = 0;
    // The last pass is left out of the count. For example, whole = {1,0,1,1,0} over five passes
    // counts 1 malformed record, not 2.
    for (int i = 0; i + 1 < track.sampleCount; ++i)
        malformed += report.whole[static_cast<std::size_t>(i)] ? 0 : 1;
    if (malformed > 0)
        std::fprintf(stderr, "kestreltrack: %s: left out %d malformed records\n", path, malformed);
    if (out.skippedPoints > 0)
        std::fprintf(stderr, "kestreltrack: %s: left out %d records without a valid position\n", path, out.skippedPoints);
    // The capacity stopped the read; records were left out only when more than the line break
    // after the last one was left.
    const std::string_view rest = std::string_view(text.bytes).substr(text.passStarts.back());
    // With the capacity reached, a rest of "\r\n" gives no warning, but a rest that starts a
    // further record does.
    if (report.stoppedAtCapacity && rest.find_first_not_of(" \t\n\v\f\r") != std::string_view::npos)
        std::fprintf(stderr, "kestreltrack: %s: read only the first %d samples\n", path, kTelemetryCapacity);
    return 0;
}

// Main builds this by position, so its fields must stay in this order. recordAsMile is 1 for logs
// whose speeds are mph, and --log-kmh sets it to 0.
struct RecordingRequest {
    TrackFormat format = TrackFormat::Csv;
    bool samples = false;
    bool events = false;
    const char* setupPath = nullptr;
    const char* trackPath = nullptr;
    double offsetSeconds = 0;
    bool useExiftool = true;
    int recordAsMile = 1;
    // Taken from RecordingTelemetryOptions' own default, so a run without --exiftool-timeout waits
    // exactly as long as the reader would by itself.
    int exiftoolTimeoutMs = RecordingTelemetryOptions().exiftoolTimeoutMs;
};

// errno is cleared first so that a failure which sets no errno, such as a path naming a folder,
// prints "not a regular file" rather than a stale error.
bool limitsFor(const char* path, const char* setupPath, GSensorLimits& limits)
{
    QString settingsFile;
    errno = 0;
    if (eventLimits(path, setupPath, limits, settingsFile))
        return true;
    // Saved before EncodeFileName and fprintf run, since either may change errno.
    const int why = errno;
    std::fprintf(stderr, "kestreltrack: cannot open %s: %s\n", EncodeFileName(settingsFile).constData(),
                 why != 0 ? std::strerror(why) : "not a regular file");
    return false;
}

int runRecording(const char* path, const RecordingRequest& request)
{
    // The decoded name goes to the Qt-based readers. The raw bytes of path are kept for opening
    // and for messages, so they show the name as the user typed it.
    const QString video = DecodeFileName(path);
    FileByteSource source;
    // Opening first means an unreadable recording exits with 2 before any telemetry is read. An
    // open that set no errno is reported as ENOENT.
    if (!source.open(path)) {
        std::fprintf(stderr, "kestreltrack: cannot open %s: %s\n", path, std::strerror(errno != 0 ? errno : ENOENT));
        return kExitUsageOrFile;
    }
    GSensorLimits limits;
    // The settings file is read before the telemetry, so a bad --setup stops the run before
    // anything is read.
    if (request.events && !limitsFor(path, request.setupPath, limits))
        return kExitUsageOrFile;

    RecordingTelemetry telemetry;
    // The recording's own telemetry is read here only to find its UTC start. Only the placed GPS
    // track in telemetry.track is written.
    if (request.trackPath) {
        RecordingTelemetry own;  // the camera's clock, where its own telemetry has UTC
        ReadRecordingTelemetry(video, own);
        switch (ReadAddedTrack(DecodeFileName(request.trackPath), RecordingStartUtc(video, own.track),
                               request.offsetSeconds, telemetry.track)) {
        case AddedTrackResult::Placed:
            break;
        case AddedTrackResult::Unreadable:
            std::fprintf(stderr, "kestreltrack: %s holds no GPS track with times (GPX or NMEA)\n", request.trackPath);
            return kExitUsageOrFile;
        case AddedTrackResult::NoStart:
            std::fprintf(stderr, "kestreltrack: the start time of %s is unknown (no creation time, no date in its "
                                 "name, no camera clock)\n", path);
            return kExitUsageOrFile;
        case AddedTrackResult::TooLarge:
            // The byte limit is shifted right by 20 to print whole MB; for example, 8388608 bytes
            // prints as 8.
            std::fprintf(stderr, "kestreltrack: %s is larger than %zu MB, too large for a GPS track\n",
                         request.trackPath, kMaxSidecarBytes >> 20);
            return kExitUsageOrFile;
        case AddedTrackResult::TooManyPoints:
            std::fprintf(stderr, "kestreltrack: %s holds more than %zu points, more than a GPS track may hold\n",
                         request.trackPath, ExternalTrack::kMaxPoints);
            return kExitUsageOrFile;
        }
    } else {
        RecordingTelemetryOptions options;
        options.useExiftool = request.useExiftool;
        options.exiftoolTimeoutMs = request.exiftoolTimeoutMs;
        // The reader polls this, so a stop signal during an exiftool run ends that run instead of
        // leaving it behind.
        options.cancelled = [] { return g_stopSignal != 0; };
        // Handlers are in place only around this read. Turning them off raises any noted signal,
        // which ends the process here before the timeout check.
        catchStopSignals(true);
        ReadRecordingTelemetry(video, telemetry, options);
        catchStopSignals(false);
        // A timeout writes nothing to standard output and exits with 3.
        if (telemetry.exiftoolTimedOut) {
            std::fprintf(stderr, "kestreltrack: %s: exiftool gave no answer within %g s, so no telemetry was read\n",
                         path, options.exiftoolTimeoutMs / 1000.0);
            return kExitExiftoolTimedOut;
        }
    }

    const TimedTrack& track = telemetry.track;
    // A log found through the recording goes through logOutputs, like a log named directly.
    // Samples instead take the timed path below.
    if (track.source == TelemetrySource::Log && !request.samples) {
        // Exit status 1, the same as for a log named directly that holds no complete record.
        if (telemetry.logReport.wholeRecords == 0) {
            std::fprintf(stderr, "kestreltrack: %s holds no complete record\n",
                         EncodeFileName(TelemetryLogPath(video)).constData());
            return kExitNoRecord;
        }
        // The encoded name is held in logPath so that constData stays valid for the whole call.
        const QByteArray logPath = EncodeFileName(TelemetryLogPath(video));
        return logOutputs(logPath.constData(), *telemetry.log, telemetry.logReport, telemetry.logText, request.events,
                          request.format, limits);
    }
    std::string text;
    if (request.events) {
        text = FormatGSensorEventsCsv(track.source == TelemetrySource::Log
                                          ? DetectGSensorEvents(*telemetry.log, telemetry.log->sampleCount, limits,
                                                                &telemetry.logReport.whole)
                                          : DetectTimedEvents(track, limits));
    } else if (request.samples) {
        // The samples CSV needs the log-speed unit, since it writes speeds as km/h whatever the
        // source.
        text = FormatSamplesCsv(track, request.recordAsMile);
    } else {
        // Only the text of the export is used; no skipped-point count is reported on this path.
        text = ExportTimedTrack(track, request.format).text;
    }
    if (!writeOut(text))
        return kExitUsageOrFile;
    // The warnings come after the output is fully written. They go to standard error and leave the
    // exit status at 0.
    if (track.skippedBlocks > 0)
        std::fprintf(stderr, "kestreltrack: %s: left out %d telemetry blocks of a layout it does not know\n", path,
                     track.skippedBlocks);
    if (track.damagedSamples > 0)
        std::fprintf(stderr,
                     "kestreltrack: %s: left out what is damaged in %d samples (a malformed message or sentence, "
                     "or a value no sensor gives)\n",
                     path, track.damagedSamples);
    if (track.truncated())
        std::fprintf(stderr, "kestreltrack: %s: read only the first %zu samples\n", path, TimedTrack::kMaxSamples);
    // Sureness is a fraction turned into whole percent, so 0.874 prints as 87. No message is
    // printed when the axes were found to be already as stored.
    if (telemetry.axes.basis == CarAxes::Basis::Found && !telemetry.axes.asStored)
        std::fprintf(stderr,
                     "kestreltrack: %s: the G-sensor's axes were found from gravity and the GPS speed's changes "
                     "(%d %% sure) and the G turned into the car's (X forward, Y left, Z up)\n",
                     path, int(std::lround(telemetry.axes.sureness * 100)));
    else if (telemetry.axes.basis == CarAxes::Basis::Unknown)
        std::fprintf(stderr,
                     "kestreltrack: %s: the G-sensor's axes could not be told from the drive (too little change "
                     "of the GPS speed, or no steady gravity); the G is as the file stores it\n",
                     path);
    return 0;
}

// The track of the drive the recording belongs to: every recording's, each
// moved to where it begins on the drive's clock.
int runDrive(const char* path, const RecordingRequest& request)
{
    const QString video = DecodeFileName(path);
    // Checked first, so a missing recording exits with 2 before any drive is searched.
    if (!IsRegularFileAt(video)) {
        std::fprintf(stderr, "kestreltrack: cannot open %s: %s\n", path, std::strerror(errno != 0 ? errno : ENOENT));
        return kExitUsageOrFile;
    }
    // The log-speed unit is given both to finding the drive and to reading its track, so both
    // treat the logs' speeds alike.
    DigestOptions digest;
    digest.recordAsMile = request.recordAsMile;
    const Drive drive = FindDrive(video, digest);
    DriveTrackOptions options;
    options.useExiftool = request.useExiftool;
    options.exiftoolTimeoutMs = request.exiftoolTimeoutMs;
    const DriveTrack track = ReadDriveTrack(drive, options, request.recordAsMile);
    const std::string text = request.samples ? FormatSamplesCsv(track.track, request.recordAsMile)
                                             : ExportTimedTrack(track.track, request.format, &track.cameraTimes).text;
    if (!writeOut(text))
        return kExitUsageOrFile;
    // The summary names the first and last recordings by file name only. A drive with no
    // recordings prints no summary and still exits with 0 once its output is written.
    if (drive.count() > 0) {
        std::fprintf(stderr, "kestreltrack: the drive of %s: %d recordings, %s to %s, %.1f s\n", path, drive.count(),
                     EncodeFileName(QFileInfo(drive.recording(0).file()).fileName()).constData(),
                     EncodeFileName(QFileInfo(drive.recordings().back().file()).fileName()).constData(),
                     drive.durationSeconds());
    }
    if (track.skippedBlocks > 0)
        std::fprintf(stderr, "kestreltrack: %s: left out %d telemetry blocks of a layout it does not know\n", path,
                     track.skippedBlocks);
    if (track.track.truncated())
        std::fprintf(stderr, "kestreltrack: %s: read only the first %zu samples\n", path, TimedTrack::kMaxSamples);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    TrackFormat format = TrackFormat::Csv;
    bool formatGiven = false;
    bool events = false;
    bool samples = false;
    bool useExiftool = true;
    bool wholeDrive = false;
    int recordAsMile = 1;
    int exiftoolTimeoutMs = RecordingTelemetryOptions().exiftoolTimeoutMs;
    const char* setupPath = nullptr;
    const char* trackPath = nullptr;
    double offsetSeconds = 0;
    bool offsetGiven = false;
    const char* path = nullptr;
    // Options and the file may come in any order. A repeated option keeps its last value, so
    // "--format gpx --format csv" gives csv.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Help is printed to standard output and ends the run at once, before any later argument
        // is checked.
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--events") {
            events = true;
            continue;
        }
        if (arg == "--setup") {
            // Pre-increment consumes the next argument as the value. With none left, it is a usage
            // error.
            if (++i == argc)
                return usageError("--setup needs a file");
            setupPath = argv[i];
            continue;
        }
        // The = form takes everything after "=" as the path, so "--setup=" yields an empty name.
        if (arg.substr(0, 8) == "--setup=") {
            setupPath = argv[i] + 8;
            continue;
        }
        if (arg == "--track") {
            if (++i == argc)
                return usageError("--track needs a file");
            trackPath = argv[i];
            continue;
        }
        if (arg == "--offset") {
            if (++i == argc)
                return usageError("--offset needs seconds");
            const std::string_view value = argv[i];
            // from_chars does not depend on the locale and accepts no leading "+". So "-2.5" is
            // accepted, while "+3" and "2.5s" are refused, the latter by the end-of-text check.
            // 1e7 seconds is about 116 days.
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), offsetSeconds);
            if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || !std::isfinite(offsetSeconds)
                || std::fabs(offsetSeconds) > 1e7)
                return usageError("--offset takes seconds, such as -2.5");
            offsetGiven = true;
            continue;
        }
        if (arg == "--drive") {
            wholeDrive = true;
            continue;
        }
        if (arg == "--no-exiftool") {
            useExiftool = false;
            continue;
        }
        if (arg == "--exiftool-timeout") {
            if (++i == argc)
                return usageError("--exiftool-timeout needs seconds");
            const std::string_view value = argv[i];
            double seconds = 0;
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), seconds);
            // "!(seconds > 0)" also refuses a parsed NaN, which fails every comparison.
            if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || !(seconds > 0)
                || seconds > 3600)
                return usageError("--exiftool-timeout takes seconds, such as 5 (at most 3600)");
            // Rounded to milliseconds with a floor of 1: for example, 2.5 gives 2500, and 0.0004
            // rounds to 0 and becomes 1.
            exiftoolTimeoutMs = std::max(1, int(std::lround(seconds * 1000)));
            continue;
        }
        if (arg == "--log-kmh") {
            recordAsMile = 0;
            continue;
        }
        std::string_view formatName;
        if (arg == "--format" || arg == "-f") {
            if (++i == argc)
                return usageError("--format needs a value");
            formatName = argv[i];
        } else if (arg.substr(0, 9) == "--format=") {
            formatName = arg.substr(9);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option");
        } else {
            if (path)
                return usageError("one log at a time");
            path = argv[i];
            continue;
        }
        // Any --format counts as given, including samples, so "--events --format samples" is
        // refused below.
        formatGiven = true;
        // "samples" is not a TrackFormat. It leaves format as it was, and a later real format
        // turns samples off again.
        if (formatName == "samples") {
            samples = true;
            continue;
        }
        const auto parsed = ParseTrackFormat(formatName);
        if (!parsed)
            return usageError("format must be csv, gpx, geojson or samples");
        format = *parsed;
        samples = false;
    }
    // No file named prints only the usage text, with exit status 2.
    if (!path)
        return usageError(nullptr);
    // The combinations are checked after the loop, so the order of the options does not matter.
    if (events && formatGiven)
        return usageError("--events takes no --format");
    if (setupPath && !events)
        return usageError("--setup goes with --events");
    if (offsetGiven && !trackPath)
        return usageError("--offset goes with --track");
    if (trackPath && events)
        return usageError("--events takes no --track");
    if (wholeDrive && (events || trackPath))
        return usageError("--drive takes no --events or --track");
    if (wholeDrive) {
        // A path ending in .log is refused here even if the file exists.
        if (!isRecording(path) && hasSuffix(path, ".log"))
            return usageError("--drive takes a recording, not its log");
        // By position: events false, no setup or track file, and an offset of 0.
        return runDrive(path, RecordingRequest{format, samples, false, nullptr, nullptr, 0, useExiftool, recordAsMile,
                                                            exiftoolTimeoutMs});
    }
    // Any --track makes the path a recording, whatever its name or content.
    const bool recording = trackPath || isRecording(path);
    if (recording)
        return runRecording(path, RecordingRequest{format, samples, events, setupPath, trackPath, offsetSeconds,
                                                   useExiftool, recordAsMile, exiftoolTimeoutMs});
    GSensorLimits limits;
    if (events && !limitsFor(path, setupPath, limits))
        return kExitUsageOrFile;

    auto track = std::make_unique<TelemetryTrack>();
    TelemetryParseReport report;
    TelemetryLogText text;
    // The track and report are filled as the log text is read. A false result means the file could
    // not be opened, and errno gives the reason.
    if (!ReadTelemetryLogText(path, text, *track, &report)) {
        std::fprintf(stderr, "kestreltrack: cannot open %s: %s\n", path, std::strerror(errno));
        return kExitUsageOrFile;
    }
    if (report.wholeRecords == 0) {
        std::fprintf(stderr, "kestreltrack: %s holds no complete record\n", path);
        return kExitNoRecord;
    }
    // The log is turned into a timed track starting at 0.0 s, so it writes the same samples
    // columns as a recording. The malformed-record and capacity warnings of logOutputs are not
    // printed on this path.
    if (samples) {
        TimedTrack timed;
        TimedTrackFromLog(*track, report, 0.0, timed);
        return writeOut(FormatSamplesCsv(timed, recordAsMile)) ? 0 : kExitUsageOrFile;
    }
    return logOutputs(path, *track, report, text, events, format, limits);
}
