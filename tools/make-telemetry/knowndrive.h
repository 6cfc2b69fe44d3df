#pragma once
// A known drive for the telemetry generators: a car leaving a square in
// Madrid, speeding up and easing off, weaving gently, with one hard brake.
// Deterministic and smooth, so any sample time gives exact expected values
// to compare a reader's output with.

#include <cstdint>
#include <vector>

struct DriveState {
    double latitude = 0, longitude = 0;  // degrees
    double speedKmh = 0;
    double headingDegrees = 0;
    double accel[3] = {0, 0, 1};         // g: x lateral, y along the car, z vertical
};

class KnownDrive {
public:
    static constexpr double kStartLatitude = 40.4168;
    static constexpr double kStartLongitude = -3.7038;
    // 2024-05-01T12:00:00Z, the recording's creation time.
    static constexpr std::int64_t kStartUtcMs = 1714564800000LL;

    explicit KnownDrive(double seconds);

    DriveState at(double seconds) const;
    double seconds() const { return m_seconds; }

private:
    static double speedKmh(double t);
    static double headingDegrees(double t);

    double m_seconds;
    std::vector<double> m_latitude, m_longitude;  // on a 1 ms grid
};
