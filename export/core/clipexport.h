#pragma once
// Hands over a span of a recording in a folder of its own: the evidence clip (the camera's own
// bytes, cut without re-encoding), the span's telemetry as the camera's log, GPX and CSV, the
// card's setup.ini, optionally a phone copy with the readouts burned in, and a one-page PDF
// report. Nothing half-written ever shows: files are made and checked in a hidden working folder
// beside the destination and moved into place at the end; a failure or a cancel removes them.
// Called by kestrelexport and by the player; runs on the caller's thread and reports progress
// through the callback, which may cancel.

#include "clipmarks.h"
#include "clipsfolder.h"
#include "exportexitcode.h"
#include "privacyplan.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ClipTelemetry;

// Another camera of the same capture (rear, interior, ...): its clip covers the same span of the
// front's clock, stream-copied like the front's.
struct ClipExportChannel {
    std::string recording;      // path of its video as bytes
    std::string word;           // its role for the file name and the report: "rear", "interior"
    double offsetSeconds = 0;   // its start after the front's (negative: before)
};

// A recording that follows another in its drive, with the capture's other cameras.
struct ClipExportFollowing {
    std::string recording;                    // path of its video as bytes
    std::vector<ClipExportChannel> channels;  // as ClipExportRequest::channels, for this capture
    // Its start less the end of the one before on the camera's clock (the drive's
    // gapBeforeSeconds): what the camera did not record there, which the clip runs over.
    double gapBeforeSeconds = 0;
};

// The drive a recording belongs to, as the report sums it up; filled by the caller from its drive.
struct ClipExportDrive {
    int recordings = 0;          // 0: no drive given
    std::string start;           // the camera's clock at its first frame ("2026-05-01T12:00:00"), or empty
    double durationSeconds = 0;
    double distanceKm = -1;      // negative: not known
    double topSpeedKmh = -1;     // negative: not known
    int events = -1;             // G-sensor events; negative: not known
};

struct ClipExportRequest {
    std::string recording;            // path of the video as bytes (.asf, or .mp4/.mov/.mkv/.ts)
    std::optional<double> from, to;   // seconds into the recording
    std::optional<int> event;         // 1-based G-sensor event number (instead of from/to)
    double before = 10.0, after = 10.0;
    std::string outDir;               // bytes: the files go straight into it; empty: a folder of their own
    std::string clipsFolder;          // bytes: where that folder of their own goes; empty: DefaultClipsFolder()
    bool mp4 = false;                 // also the phone copy NAME_FROM-TO-overlay.mp4
    bool report = true;               // write NAME_FROM-TO-report.pdf
    bool miles = false;               // unit of the phone copy's burned-in speed
    int recordAsMile = 1;             // the log's speed unit: nonzero mph, 0 km/h (the player's "RecordAsMile")
    std::string language;             // UI language code for the report's texts; empty: English
    std::string programVersion;
    std::string examiner;             // who examined the recording, named in the report; may be empty
    std::vector<ClipExportChannel> channels;  // the capture's other cameras; recording is the front
    // How the phone copy lays the cameras out, as the player's "ChannelLayout" keeps it: 0 the
    // front with the others as insets, 1 side by side, 2 another camera large, 3 the front alone.
    int channelLayout = 0;
    // With channelLayout 2, the camera that is large: 1 channels[0], 2 channels[1], ...
    int channelLarge = 1;
    // A GPS track the user added (GPX or NMEA, path as bytes), placed by its UTC on the recording's
    // start and moved by the offset, as the player places it; empty: none.
    std::string addedTrack;
    double addedTrackOffsetSeconds = 0;
    // The recordings that follow `recording` in its drive, in order. A span (from/to, or an event's
    // before/after) runs on into them: each starts on the span's time line where the one before
    // ends, so from and to are seconds from the start of `recording` over the recordings joined.
    std::vector<ClipExportFollowing> following;
    ClipExportDrive drive;
    // The phone copy with faces and number plates blurred (it is made even without mp4): by the
    // plan given (the player's review: camera 0 the front, then channels in order), else by one
    // found and followed here. The evidence and every other file stay as they are.
    bool blur = false;
    std::shared_ptr<const PrivacyPlan> blurPlan;
    // Stills made from several frames to show in the report, marked as such: their steps files
    // (NAME-still.txt, as the still writes them, the two pictures beside each). One that cannot be
    // read is left out and the report says so; the clip is made all the same.
    std::vector<std::string> stills;
    // The user's marks on the request's time line (any number; those in the span go into the
    // report and the samples CSV).
    std::vector<ClipExportMark> marks;
};

struct ClipExportResult {
    int exitCode = kClipExportOk;
    std::string error;                // one sentence, ending in one period, when exitCode != 0
    std::string folder;               // the folder the files were moved into (bytes)
    std::vector<std::string> files;   // exported files, full paths (bytes)
    double from = 0, to = 0;          // span exported (resolved from the event when given)
    double cutStart = 0;              // where the cut really starts (key frame at or before from)
    // The phone copy asked for could not be made: why. The other files are complete and in place.
    std::string phoneCopyError;
    // Cameras of the capture whose clip is shorter than the span, starts before it (at its key
    // frame), was read through a link, or is left out: one sentence each.
    std::vector<std::string> channelNotes;
    // The recordings the span was cut from, in order (bytes): one, or each one it runs through.
    std::vector<std::string> sources;
    // The span runs through recordings whose streams cannot be joined without re-encoding: one
    // sentence saying why, and that the evidence is one clip per recording. Empty otherwise.
    std::string joinNote;
    // The gaps between the recordings the span runs through, where the camera recorded nothing
    // and the clip runs on without them ("2.0 s before REC0002.MP4"), or empty.
    std::string gapNote;
    // Cameras of the capture left out because their file could not be used or cut (a camera that
    // recorded nothing of the span is not counted).
    int camerasLeftOut = 0;
    // Why the recording goes without telemetry it may have (exiftool gave no answer), or empty.
    std::string telemetryNote;
    // What the blurred phone copy covers, when one was made.
    std::optional<PrivacyCounts> blurred;
    // The blur's plan, as found (for kestrelexport to list), when the export found it.
    std::shared_ptr<const PrivacyPlan> blurPlan;
};

// stage is a short English word ("scan", "cut", "log", "blur", "mp4", "report"); fraction 0..1 over the whole
// job. Returning false cancels: nothing is left behind.
using ClipExportProgress = std::function<bool(double fraction, const std::string& stage)>;

// Exports with the telemetry the recording has (OpenClipTelemetry).
ClipExportResult RunClipExport(const ClipExportRequest& request, const ClipExportProgress& progress = {});

// Exports with the telemetry given: a track, or none (nullptr) for a recording without one.
ClipExportResult RunClipExportWith(const ClipExportRequest& request, const ClipTelemetry* telemetry,
                                   const ClipExportProgress& progress);

// One sentence on what a blurred phone copy covers, as the report and kestrelexport say it.
std::string BlurSummary(const PrivacyCounts& counts);
