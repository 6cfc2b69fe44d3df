/*
 * Models a drive as closed-form speed and heading functions of time. The constructor integrates
 * position once over a fixed grid, and at() interpolates along that grid. at() also derives
 * lateral and longitudinal acceleration from central differences of the same functions, and it
 * replaces the longitudinal value with a fixed hard brake inside each brake window. Because
 * nothing is random, any caller asking for the same moment gets the same state.
 */
#include "driveprofile.h"

#include <algorithm>
#include <cmath>

namespace {

// The path is integrated on a grid this fine, coarser for drives of hours
// (at most this many points).
constexpr double kFinestStep = 0.01;
// The grid step is max(0.01, seconds / 200000): a 600 s drive uses 0.01 s, while a 3600 s drive
// uses 0.018 s, so the arrays never exceed about 200000 points.
constexpr double kMaxGridPoints = 200000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111320.0;
constexpr double kGravity = 9.80665;

}  // namespace

double DriveProfile::speedKmh(double t)
{
    // Speed always stays between 17 and 73 km/h (45 plus or minus 28), so a drive never stops or
    // reverses.
    return 45.0 + 20.0 * std::sin(t / 9.0) + 8.0 * std::sin(t / 3.1);
}

double DriveProfile::headingDegrees(double t)
{
    return 20.0 + 40.0 * std::sin(t / 23.0);
}

DriveProfile::DriveProfile(double seconds, std::vector<double> brakes)
    : m_seconds(seconds), m_step(std::max(kFinestStep, seconds / kMaxGridPoints)), m_brakes(std::move(brakes))
{
    const double kStep = m_step;
    // Two extra points make sure at() can always read index i + 1, even at t equal to the full
    // duration.
    const std::size_t n = std::size_t(seconds / kStep) + 2;
    m_latitude.resize(n);
    m_longitude.resize(n);
    double lat = kStartLatitude, lon = kStartLongitude;
    for (std::size_t i = 0; i < n; ++i) {
        m_latitude[i] = lat;
        m_longitude[i] = lon;
        const double t = double(i) * kStep;
        const double metres = speedKmh(t) / 3.6 * kStep;
        const double heading = headingDegrees(t) * kPi / 180.0;
        lat += metres * std::cos(heading) / kMetresPerDegree;
        // A degree of longitude shrinks with cos(latitude), so the east step is divided by that
        // factor; the latitude used is the one already advanced in this step.
        lon += metres * std::sin(heading) / (kMetresPerDegree * std::cos(lat * kPi / 180.0));
    }
}

ProfileState DriveProfile::at(double t) const
{
    ProfileState s;
    t = std::clamp(t, 0.0, m_seconds);
    const double x = t / m_step;
    // Clamping i to size - 2 keeps i + 1 in range when rounding puts x on the last grid point.
    const std::size_t i = std::min(std::size_t(x), m_latitude.size() - 2);
    const double f = x - double(i);
    s.latitude = m_latitude[i] + (m_latitude[i + 1] - m_latitude[i]) * f;
    s.longitude = m_longitude[i] + (m_longitude[i + 1] - m_longitude[i]) * f;
    s.speedKmh = speedKmh(t);
    s.headingDegrees = std::fmod(headingDegrees(t) + 360.0, 360.0);
    // Speed and heading are closed-form, so the ±0.01 s central differences work at t = 0 and at
    // the end too. The speed difference is converted to m/s² and the heading difference to rad/s.
    const double dv = (speedKmh(t + 0.01) - speedKmh(t - 0.01)) / 0.02 / 3.6;
    const double turn = (headingDegrees(t + 0.01) - headingDegrees(t - 0.01)) / 0.02 * kPi / 180.0;
    // Lateral acceleration is speed times yaw rate, in g.
    s.accel[0] = s.speedKmh / 3.6 * turn / kGravity;
    s.accel[1] = dv / kGravity;
    s.accel[2] = 1.0 + 0.02 * std::sin(t * 9.0);
    // Overlapping brake windows set the same values, so a moment inside two windows still counts
    // as one braking state.
    for (const double brake : m_brakes) {
        if (t >= brake && t < brake + kBrakeSeconds) {
            s.accel[1] = -kBrakeG;
            s.braking = true;
        }
    }
    return s;
}
