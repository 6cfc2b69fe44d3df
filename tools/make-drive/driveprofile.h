#pragma once
// The drive make-drive records: a car in Berlin speeding up and easing off and
// weaving gently, with a hard brake at each event time (1.4 g along the car
// for 1.5 s, so that telemetry of one sample a second sees it too). Smooth
// and deterministic: any moment gives exact values, so the tests can check a
// drive summary against what was written.
#include <vector>

struct ProfileState {
    double latitude = 0, longitude = 0;  // degrees
    double speedKmh = 0;
    double headingDegrees = 0;
    double accel[3] = {0, 0, 1};  // g: x lateral, y along the car (braking negative), z vertical
    bool braking = false;
};

class DriveProfile {
public:
    static constexpr double kStartLatitude = 52.5163;
    static constexpr double kStartLongitude = 13.3777;
    static constexpr double kBrakeSeconds = 1.5;
    static constexpr double kBrakeG = 1.4;

    DriveProfile(double seconds, std::vector<double> brakes);

    // Seconds from the drive's start (its clock: the recordings end to end).
    ProfileState at(double seconds) const;
    const std::vector<double>& brakes() const { return m_brakes; }

private:
    static double speedKmh(double t);
    static double headingDegrees(double t);

    double m_seconds;
    double m_step;  // of the grid, seconds
    std::vector<double> m_brakes;
    std::vector<double> m_latitude, m_longitude;  // on the grid
};
