#pragma once
// Finds drives among the files: reads the timing of each recording
// (recordingtiming.h), its telemetry's clock only where the name and the
// container give none, and groups them (drivegrouping.h). FindDrive serves
// the tools and the player for one recording, reading only the recordings of
// its own drive; the record list groups a whole folder in the background
// (RecordEventCounter). Any thread.
#include "capturepairing.h"
#include "drive.h"
#include "drivesummary.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The timing of the recording at path, with its telemetry's clock added where
// grouping needs it (TimingNeedsTelemetry); the digest read for that, if
// any, goes to *digest so that the telemetry is not read twice.
RecordingTiming ReadDriveTiming(const QString& path, const DigestOptions& options,
                                std::optional<RecordingDigest>* digest = nullptr);

// A capture whose front plays nothing while another of its cameras plays is
// played by that camera: its timing takes the first whole camera's length and
// is no longer damaged. otherFiles are the capture's other cameras' full paths.
void TakeWholeCameraTiming(RecordingTiming& timing, const QStringList& otherFiles);

// The drive of rows [span.firstRow, span.firstRow + span.count) of captures
// (files relative to folder, which ends with '/'), their timings given.
Drive MakeDrive(const QString& folder, const std::vector<RecordCapture>& captures,
                const std::vector<RecordingTiming>& timings, DriveSpan span);

// The drive that row `row` of captures belongs to: its timing and its
// neighbours', outwards until the drive ends. An empty drive for a row outside.
Drive DriveAroundRow(const QString& folder, const std::vector<RecordCapture>& captures, int row,
                     const DigestOptions& options = {});

// The drive of the recording at path (any camera's file of a capture), found
// among the recordings of its folder as the record list lists them; a drive
// of it alone when its folder cannot be listed, empty when it is no file.
Drive FindDrive(const QString& path, const DigestOptions& options = {});
