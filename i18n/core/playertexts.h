#pragma once

// The player's own texts beyond the design's table: what the on-screen notes, the
// window's menu and the newer controls show. A second, small table beside the 54
// texts, in the same 27 languages and the same order; a language without a text of
// its own shows the English one. Constant data; looked up on the UI thread.

#include <QString>

#include <initializer_list>

// Text identifiers, numbered in order; the English text follows each name. Add a
// text before kPlayerTextCount and its entry at the end of kPlayerTexts.
enum PlayerTextId : int {
    kPlayerTextSnapshotSaved = 0,   // "Snapshot saved" (the note names the file after it)
    kPlayerTextContinuousPlay,      // "Continuous play" (menu item)
    kPlayerTextSpeed,               // "Speed" (the playback-rate note, "Speed 2×")
    // "Cannot decode this recording: %1 is not installed. Install the Debian package %2."
    // (%1 GStreamer's name of the missing part, %2 the package)
    kPlayerTextMissingDecoder,
    kPlayerTextExportClipMenu,      // "Export clip…" (menu item)
    kPlayerTextExportClip,          // "Export clip" (the export dialog's title)
    kPlayerTextAlsoMp4,             // "Also MP4 for phones"
    kPlayerTextPdfReport,           // "PDF report"
    kPlayerTextExport,              // "Export"
    kPlayerTextCancel,              // "Cancel"
    kPlayerTextOpenFolder,          // "Open folder"
    kPlayerTextClose,               // "Close"
    kPlayerTextClipSaved,           // "Clip saved in" (the folder follows)
    kPlayerTextClipIn,              // "Clip in" (the note on I; the time follows)
    kPlayerTextClipOut,             // "Clip out" (the note on O)
    kPlayerTextMarkedSpan,          // "Marked span"
    kPlayerTextAroundPosition,      // "Around the position"
    kPlayerTextExportFailed,        // "Export failed" (the reason follows)
    kPlayerTextExporting,           // "Exporting…"
    kPlayerTextExaminer,            // "Examiner" (the export dialog's field for the report)
    kPlayerTextSaveTo,              // "Save to" (the folder the clip goes to follows)
    kPlayerTextChooseFolder,        // "Choose…" (a button that opens the folder dialog)
    kPlayerTextPhoneCopyFailed,     // "The MP4 for phones could not be made" (the reason follows)
    kPlayerTextNoTelemetry,     // "No telemetry for this recording" (the note in the G-sensor strip's place)
    kPlayerTextNoGSensor,       // "No G-sensor data in this recording" (a log with positions only)
    kPlayerTextNoPosition,      // "No position in this recording" (the note over the map)
    kPlayerTextSoundOff,        // "Sound off" (the note on M)
    kPlayerTextSoundOn,         // "Sound on" (the note on M)
    kPlayerTextNoFurtherEvent,  // "No further event" (Page Down/Up past the last/first event)
    kPlayerTextMapOffline,      // "Map offline" (the map page's note while no tile loads)
    kPlayerTextNoRecordingsInFolder,  // "No recordings in this folder" (a folder named or dropped; the folder follows)
    kPlayerTextLoadGpsTrack,        // "Load GPS track…" (menu item)
    kPlayerTextGpsTrackFiles,       // "GPS tracks (GPX, NMEA)" (the open dialog's file type)
    kPlayerTextGpsTrack,            // "GPS track" (the note after loading one; its file name follows)
    kPlayerTextGpsTrackOffset,      // "GPS track offset" (the note on Alt+[ / Alt+]; the seconds follow)
    kPlayerTextGpsTrackUnreadable,  // "This file holds no GPS track with times (GPX or NMEA)."
    // "The start time of this recording is unknown (no creation time, no date in
    // its name, no camera clock), so the track cannot be placed."
    kPlayerTextGpsTrackNoStart,
    kPlayerTextChannelType,         // "Type" (the record list's column of a capture's cameras, "F R I")
    kPlayerTextFrontCamera,         // "Front" (a camera of a drive; its name on a picture still black)
    kPlayerTextRearCamera,          // "Rear"
    kPlayerTextInteriorCamera,      // "Interior"
    kPlayerTextTelephotoCamera,     // "Telephoto"
    kPlayerTextOtherCamera,         // "Camera"
    kPlayerTextLeftRepeaterCamera,  // "Left repeater" (a car's side camera)
    kPlayerTextRightRepeaterCamera, // "Right repeater"
    kPlayerTextLeftPillarCamera,    // "Left pillar"
    kPlayerTextRightPillarCamera,   // "Right pillar"
    kPlayerTextPictureInPicture,    // "Picture in picture" (the note on V)
    kPlayerTextSideBySide,          // "Side by side"
    kPlayerTextCameraLarge,         // "%1 large" (%1 a camera's name: that camera fills the area)
    kPlayerTextFrontOnly,           // "Front only"
    kPlayerTextMirrored,            // "%1 mirrored" (the note on H; %1 a camera's name)
    kPlayerTextAsRecorded,          // "%1 as recorded"
    kPlayerTextFramesSaved,         // "Frames saved" (every camera's frame, the note names the folder after it)
    kPlayerTextGpsTrackTooLarge,    // "This file is larger than 64 MB, too large for a GPS track."
    // "This GPS track holds more than 1,200,000 points, more than the player reads."
    kPlayerTextGpsTrackTooManyPoints,
    // "exiftool gave no answer within 20 s: no telemetry read" (the note in the G-sensor strip's place)
    kPlayerTextExiftoolTimedOut,
    kPlayerTextBlurFacesPlates,     // "Blur faces and plates" (the export dialog's choice and the review's title)
    kPlayerTextFindingFacesPlates,  // "Finding faces and number plates…" (while the review's scan runs)
    kPlayerTextFace,                // "Face" (what a box drawn by hand covers)
    kPlayerTextNumberPlate,         // "Number plate"
    kPlayerTextRemoveBox,           // "Remove box"
    kPlayerTextShowBlurred,         // "Show blurred" (the review shows the picture as the copy will)
    kPlayerTextUseBoxes,            // "Use these boxes" (the review's confirming button)
    // "{0} faces and {1} number plates in {2} frames" (what the blur covers; counted)
    kPlayerTextBlurSummary,
    kPlayerTextBlurHint,            // "Click a box to select it, Del removes it; drag to draw a box the search missed" (the review's hint)
    // "Automatic help only: it can miss a face or a plate. Check the copy before you share it."
    // (the review's and the export dialog's warning under the blur)
    kPlayerTextBlurCheckWarning,
    kPlayerTextDriveOfRecordings,  // "Drive of {0} recordings" (the record list's tooltip of a drive; counted)
    kPlayerTextDriveStart,  // "Start" (when a drive began)
    kPlayerTextDriveDuration,  // "Duration" (how long a drive lasted)
    kPlayerTextDriveDistance,  // "Distance" (how far a drive went)
    kPlayerTextDriveTopSpeed,  // "Top speed" (the highest speed of a drive)
    kPlayerTextDriveEvents,  // "Events" (the G-sensor events of a drive)
    kPlayerTextDriveReading,  // "Reading the telemetry…" (a drive's summary while it is being read)
    kPlayerTextDriveBarTip,  // "The whole drive: click or drag to go anywhere in it" (the drive bar's tooltip)
    // "GPS track in use: %1, offset %2" (the note when a recording starts with the
    // track remembered for it; %1 the track's file name, %2 its offset, "+0.8 s")
    kPlayerTextGpsTrackInUse,
    kPlayerTextEventRecording,    // "Event recording" (the list's tag of a recording the camera locked)
    kPlayerTextParkingRecording,  // "Parking recording" (the tag of one made while parked)
    kPlayerTextEventsFirst,       // "Event recordings first" (the list's menu: they lead the list)
    // "{0} damaged recordings" (the record list's tooltip of a drive: its files
    // that play nothing, empty or cut before their header; counted)
    kPlayerTextDriveDamaged,
    // "G-sensor axes found from the drive (%1 % sure)" (INFO: the G turned into the car's axes)
    kPlayerTextAxesFound,
    // "G-sensor axes as the file stores them: the drive could not tell them" (INFO)
    kPlayerTextAxesUnknown,
    kPlayerTextStillFromFrames,  // "Still from several frames" (the menu item, the dialog's title)
    kPlayerTextStillDragBox,  // "Drag a box around what you want to read (Esc leaves)" (the note when the box is to be drawn)
    kPlayerTextStillBoxTooSmall,  // "Drag a larger box: at least 8 × 8 pixels of the recording"
    kPlayerTextStillMaking,  // "Registering and combining the frames around this moment…" (while the still is made)
    kPlayerTextStillOneFrame,  // "One frame, enlarged" (the caption of the plain enlargement)
    kPlayerTextStillCombined,  // "Still from %1 of %2 frames" (%1 used, %2 taken around the moment)
    kPlayerTextStillCompare,  // "Compare the two: trust the still only where it is clearer than the frame." (the dialog's advice once made)
    kPlayerTextStillSave,  // "Save…" (writes both pictures and the steps)
    kPlayerTextStillSaved,  // "Still saved in" (the folder follows)
    kPlayerTextStillFailed,  // "The still could not be made" (the reason follows)
    kPlayerTextMarkMenu,  // "Mark this moment…" (the window's menu: a mark with a note at the playing moment)
    kPlayerTextMarkNotePrompt,  // "Note (optional):" (the label of the mark's note when it is dropped or renamed)
    kPlayerTextMark,  // "Mark" (a moment the user marked: the note dialog's title, the note on the picture)
    kPlayerTextMarks,  // "Marks" (the list of a drive's marks, and its menu item)
    kPlayerTextMarkTime,  // "Time" (the marks list's column: when on the camera's clock)
    kPlayerTextMarkPlace,  // "Place" (the marks list's column: where)
    kPlayerTextMarkNote,  // "Note" (the marks list's column)
    kPlayerTextRenameMark,  // "Rename…" (a mark's note changed)
    kPlayerTextDeleteMark,  // "Delete" (a mark)
    kPlayerTextNoMarks,  // "No marks in this drive yet: B marks the playing moment" (the empty marks list)
    kPlayerTextMarkNotSaved,  // "The mark could not be saved" (the user's data folder cannot be written)
    kPlayerTextStarredDrive,  // "Starred drive" (the window's menu: the playing drive kept as a favourite)
    kPlayerTextStarredOnly,  // "Starred drives only" (the list's menu: it shows only them)
    kPlayerTextDriveStarred,  // "Drive starred" (the note when a drive becomes a favourite)
    kPlayerTextDriveUnstarred,  // "Drive no longer starred"
    // "Skipped %1: the file is missing or cannot be played" (the note when a
    // continuous drive passes over a recording; %1 its file name)
    kPlayerTextSkippedRecording,
    kPlayerTextCount,
};

// Text `id` in CurrentLanguage (English for a language outside 0..26 or without
// that text); empty for an id outside the table.
QString PlayerText(int id);

// Text `id` in `language`, English where that language has none; empty for an id or
// a language outside the table.
QString PlayerTextIn(int language, int id);

// A counted text (marked so above) is an ICU MessageFormat pattern, so each
// language words its numbers by its own plural rules ("1 recording", "2
// Aufnahmen", "5 записей"): {0}, {1}, ... are the numbers, in plural clauses
// where the wording depends on them. The text `id` in CurrentLanguage (or
// `language`) with `counts` filled in; English when the language's pattern does
// not format; empty for an id or a language outside the table.
QString PlayerCountText(int id, std::initializer_list<qint64> counts);
QString PlayerCountTextIn(int language, int id, std::initializer_list<qint64> counts);

// Whether `language` has a text of its own for `id` (not the English fallback).
bool HasOwnPlayerText(int language, int id);
