#pragma once
// The G-sensor in the car's axes: X along the drive (positive when speeding
// up), Y to the left, Z up. Most sources say how their sensor sits (a camera
// log, GPMF's ORIN, the car's own messages); for the others the axes are found
// from the drive itself: up is where gravity pulls while the car stands (or,
// without a stop, on average), forward is the level direction whose G follows
// the changes of the GPS speed. A track whose axes cannot be told that way
// keeps them as stored. Pure functions of a track; any thread.
#include "timedtrack.h"

struct CarAxes {
    enum class Basis {
        Stated,   // the source states its axes: nothing to find
        Found,    // found from gravity and the speed's changes, samples turned
        Unknown,  // could not be told: the samples keep their stored axes
        None,     // no accelerometer
    };
    Basis basis = Basis::None;
    // How sure the finding is, 0..1: how closely the G along the found forward
    // follows the GPS speed's changes, and how steady gravity is. 0 unless Found.
    double sureness = 0;
    // Whether the found axes are the stored ones (the samples were left as they were).
    bool asStored = false;
    // The car's axes in the stored ones (unit vectors): forward, left, up.
    double forward[3] = {1, 0, 0};
    double left[3] = {0, 1, 0};
    double up[3] = {0, 0, 1};

    // Whether a source states how its sensor sits.
    static bool StatedBy(TelemetrySource source);
    // Finds the car's axes of track (nothing is changed).
    static CarAxes Find(const TimedTrack& track);
    // Finds them and turns track's G samples into them where found.
    static CarAxes Orient(TimedTrack& track);
};
