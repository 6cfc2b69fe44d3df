#pragma once
// The drive bar's scale: a moment of a drive of totalSeconds and a pixel of
// a bar width pixels wide, the drive's start at pixel 0 and its end at the
// last. Plain arithmetic; the widget only paints and reads its results.
#include <algorithm>
#include <cmath>

inline int DriveBarPixel(double seconds, double totalSeconds, int width)
{
    if (!(totalSeconds > 0.0) || width <= 1 || !std::isfinite(seconds))
        return 0;
    const double share = std::clamp(seconds / totalSeconds, 0.0, 1.0);
    return int(std::lround(share * (width - 1)));
}

inline double DriveBarSeconds(int pixel, double totalSeconds, int width)
{
    if (!(totalSeconds > 0.0) || width <= 1)
        return 0.0;
    return std::clamp(double(pixel) / (width - 1), 0.0, 1.0) * totalSeconds;
}
