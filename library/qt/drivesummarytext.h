#pragma once
// A drive's summary as the record list shows it: one short line under the
// drive's first row ("12:00 · 5:02 · 4.2 km · 97 km/h · ▲ 2"), and the row's
// tooltip with every figure named, in the player's language and the speed
// gauge's unit. Plain functions; UI thread (the texts follow CurrentLanguage).
#include "drivesummary.h"

#include <QDateTime>
#include <QString>

// When the drive began as the driver saw it: a GPS clock in this computer's
// zone, a camera's clock as the camera kept it. Invalid when unknown.
QDateTime DriveStartDateTime(const DriveSummary& summary);

// "1:02:03" or "5:02".
QString DriveDurationText(double seconds);
// "4.2 km" / "2.6 mi"; "850 m" / "0.5 mi" below a kilometre.
QString DriveDistanceText(double metres, bool kmh);
// "97 km/h" / "60 mph".
QString DriveSpeedText(double kmh, bool inKmh);

// The line without its events: start, duration, distance, top speed.
QString DriveSummaryFigures(const DriveSummary& summary, bool kmh);
// "Event recording" / "Parking recording" for a recording the camera kept
// apart, empty for a drive.
QString DriveKindTag(const DriveSummary& summary);
// "▲ 2", empty without events.
QString DriveEventsMark(const DriveSummary& summary);
// The figures, the events and "…" while the drive is still being read.
QString DriveSummaryLine(const DriveSummary& summary, bool kmh);
QString DriveSummaryToolTip(const DriveSummary& summary, bool kmh);
