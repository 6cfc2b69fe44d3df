#pragma once
// Whether a recording is part of a drive or was kept apart by the camera: an
// event it locked (a G-sensor trigger, the button), or a recording made while
// parked. Cameras say so by the folder they put it in (Parking, RO, evt_rec,
// parking_rec, ...) or by a mark in its name (an event letter, a parking
// prefix). A drive is made of driving recordings only. Plain functions of a
// path, no file is read.
#include <QString>

enum class RecordingKind {
    Driving,
    Event,
    Parking,
};

// The kind of the recording at `path` (a full path, or folder and name as the
// list keeps them): its folder first, then its name.
RecordingKind RecordingKindOf(const QString& path);
