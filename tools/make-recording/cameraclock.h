#pragma once
// The camera's clock in the logs the generators write: a record stamped with
// the date and time of its moment, the same clock the pictures are stamped
// with, so that a recording's picture, its log and everything made from the
// log (GPX, CSV, the clip report) tell one date and time.
#include "telemetryrecordformat.h"

#include <QDateTime>

#include <string>

// One record line (no line break) as FormatTelemetryRecord writes it, its
// date and time those of `when`, to the millisecond.
std::string TelemetryRecordAt(const TelemetrySample& sample, const QDateTime& when);
