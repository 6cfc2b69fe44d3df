#pragma once
// G-sensor events of a timed track (any source but a camera log, whose events
// DetectGSensorEvents finds by its own sample arithmetic): runs of
// accelerometer samples over the camera's limits, runs of one axis less than
// a second apart taken as one. The vertical limit applies to the axis that
// carries gravity, which need not be Z on a camera mounted on its side.
// Sample numbers index the track.

#include "gsensorevents.h"
#include "timedtrack.h"

#include <vector>

inline constexpr double kTimedEventMergeSeconds = 1.0;

std::vector<GSensorEvent> DetectTimedEvents(const TimedTrack& track, const GSensorLimits& limits);
