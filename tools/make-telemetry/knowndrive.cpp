/*
 * Gives a repeatable drive as a function of time. Speed and heading are fixed sine sums, and the
 * constructor walks them forward in one-millisecond steps from the start coordinates to store the
 * track. at() interpolates that track, derives the accelerations from the two curves and adds one
 * hard brake.
 */
#include "knowndrive.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStep = 0.001;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111320.0;
constexpr double kGravity = 9.80665;
constexpr double kBrakeAt = 0.7;  // of the drive

}  // namespace

double KnownDrive::speedKmh(double t)
{
    // This speed stays between 18 and 66 km/h, so the car never stops.
    return 42.0 + 18.0 * std::sin(t / 4.0) + 6.0 * std::sin(t / 1.7);
}

double KnownDrive::headingDegrees(double t)
{
    return 30.0 + 25.0 * std::sin(t / 6.0);
}

KnownDrive::KnownDrive(double seconds) : m_seconds(seconds)
{
    // There are two more points than steps, so at() still has a next point at the end: 10 s gives
    // 10002 points, and t = 10 uses points 10000 and 10001.
    const std::size_t n = static_cast<std::size_t>(seconds / kStep) + 2;
    m_latitude.resize(n);
    m_longitude.resize(n);
    double lat = kStartLatitude, lon = kStartLongitude;
    for (std::size_t i = 0; i < n; ++i) {
        m_latitude[i] = lat;
        m_longitude[i] = lon;
        const double t = static_cast<double>(i) * kStep;
        const double metres = speedKmh(t) / 3.6 * kStep;
        const double heading = headingDegrees(t) * kPi / 180.0;
        lat += metres * std::cos(heading) / kMetresPerDegree;
        // A degree of longitude shrinks with the cosine of the latitude.
        lon += metres * std::sin(heading) / (kMetresPerDegree * std::cos(lat * kPi / 180.0));
    }
}

DriveState KnownDrive::at(double t) const
{
    DriveState s;
    t = std::clamp(t, 0.0, m_seconds);
    const double x = t / kStep;
    const std::size_t i = std::min(static_cast<std::size_t>(x), m_latitude.size() - 2);
    const double f = x - static_cast<double>(i);
    s.latitude = m_latitude[i] + (m_latitude[i + 1] - m_latitude[i]) * f;
    s.longitude = m_longitude[i] + (m_longitude[i + 1] - m_longitude[i]) * f;
    s.speedKmh = speedKmh(t);
    s.headingDegrees = std::fmod(headingDegrees(t) + 360.0, 360.0);
    // Along the car: the speed's change; across: speed times turn rate.
    const double dv = (speedKmh(t + 0.01) - speedKmh(t - 0.01)) / 0.02 / 3.6;
    const double turn = (headingDegrees(t + 0.01) - headingDegrees(t - 0.01)) / 0.02 * kPi / 180.0;
    s.accel[0] = s.speedKmh / 3.6 * turn / kGravity;
    s.accel[1] = dv / kGravity;
    s.accel[2] = 1.0 + 0.02 * std::sin(t * 9.0);
    // One hard brake, well over the camera's 1 g limit on the car's axis.
    const double brake = t - kBrakeAt * m_seconds;
    // A 0.6 s half sine, starting at 70% of the drive, replaces the along-car value and peaks at
    // -1.4 g: a 10 s drive brakes from 7 s to 7.6 s.
    if (brake >= 0 && brake < 0.6)
        s.accel[1] = -1.4 * std::sin(brake / 0.6 * kPi);
    return s;
}
