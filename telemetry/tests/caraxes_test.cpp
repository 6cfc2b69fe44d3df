// The G-sensor turned into the car's axes where a source does not say how its sensor
// sits: a made drive (a stop, speeding up, a turn, a hard brake, a stop) seen through
// sensors mounted every way a camera may be, then found again from gravity and the
// GPS speed alone.
#include "caraxes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace {

using Vec = std::array<double, 3>;

struct Mount {
    const char* name;
    // The stored axes' readings of the car's forward, left and up.
    Vec forward, left, up;
};

Vec rotated(const Vec& v, int axis, double degrees)
{
    const double r = degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    Vec out = v;
    out[std::size_t(a)] = c * v[std::size_t(a)] - s * v[std::size_t(b)];
    out[std::size_t(b)] = s * v[std::size_t(a)] + c * v[std::size_t(b)];
    return out;
}

Mount tilted(const char* name, double pitch, double yaw)
{
    Mount m{name, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (Vec* v : {&m.forward, &m.left, &m.up})
        *v = rotated(rotated(*v, 1, pitch), 2, yaw);
    return m;
}

// A drive at 10 samples a second, G and speed in every sample, the speed as a GPS gives it
// once a second: 4 s standing, 10 s speeding up to 54 km/h, a left turn, a brake of 1.4 g,
// 4 s standing. Small noise from a fixed generator.
TimedTrack drive(const Mount& mount, bool withSpeed = true, double gravity = 1.0, bool steady = false)
{
    TimedTrack track;
    track.source = TelemetrySource::Novatek;
    std::uint32_t seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (double(seed >> 8) / double(1u << 24) - 0.5) * 0.04;
    };
    double speed = steady ? 40 : 0, gpsSpeed = speed;
    for (int i = 0; i < 400; ++i) {
        const double t = i / 10.0;
        double along = 0, across = 0;
        if (!steady) {
            if (t >= 4 && t < 14)
                along = 15.0 / 10.0 / 9.80665;  // 0 to 54 km/h in 10 s
            else if (t >= 30 && t < 31.1)
                along = -1.4;
        }
        if (t >= 18 && t < 26)
            across = 0.3 * std::sin((t - 18) / 8 * M_PI);
        speed = std::max(0.0, speed + along * 9.80665 * 3.6 * 0.1);
        if (i % 10 == 0)
            gpsSpeed = speed;
        const Vec car{along + noise(), across + noise(), gravity + noise()};
        TimedSample s;
        s.seconds = t;
        s.accelX = car[0] * mount.forward[0] + car[1] * mount.left[0] + car[2] * mount.up[0];
        s.accelY = car[0] * mount.forward[1] + car[1] * mount.left[1] + car[2] * mount.up[1];
        s.accelZ = car[0] * mount.forward[2] + car[1] * mount.left[2] + car[2] * mount.up[2];
        s.fields = TimedSample::Accel;
        if (withSpeed) {
            s.speed = gpsSpeed;
            s.fields |= TimedSample::Speed;
        }
        track.add(s);
    }
    return track;
}

const TimedSample& at(const TimedTrack& track, double seconds)
{
    return track.samples()[std::size_t(std::lround(seconds * 10))];
}

}  // namespace

class CarAxesMounts : public testing::TestWithParam<Mount> {};

TEST_P(CarAxesMounts, AreFoundFromGravityAndTheSpeedsChanges)
{
    const Mount& mount = GetParam();
    TimedTrack track = drive(mount);
    const CarAxes axes = CarAxes::Orient(track);
    ASSERT_EQ(axes.basis, CarAxes::Basis::Found);
    EXPECT_GT(axes.sureness, 0.8);
    // At rest: gravity up, nothing along or across.
    EXPECT_NEAR(at(track, 2).accelZ, 1.0, 0.06);
    EXPECT_NEAR(at(track, 2).accelX, 0.0, 0.06);
    EXPECT_NEAR(at(track, 2).accelY, 0.0, 0.06);
    // The brake along X, backwards; the left turn on +Y.
    EXPECT_NEAR(at(track, 30.5).accelX, -1.4, 0.08);
    EXPECT_NEAR(at(track, 30.5).accelY, 0.0, 0.08);
    EXPECT_NEAR(at(track, 22).accelY, 0.3, 0.06);
    EXPECT_NEAR(at(track, 8).accelX, 0.153, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CarAxesMounts,
    testing::Values(Mount{"GravityOnTheSecondSlot", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                    Mount{"ForwardOnY", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
                    Mount{"UpsideDownAndBackwards", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
                    Mount{"LensAxisForwardZ", {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
                    tilted("TiltedAndTurned", 25, 40)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarAxes, AxesAlreadyTheCarsAreLeftExactlyAsRead)
{
    const TimedTrack made = drive({"", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    for (const Mount& mount : {Mount{"", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, tilted("", 5, -6)}) {
        TimedTrack track = drive(mount);
        const TimedTrack before = track;
        const CarAxes axes = CarAxes::Orient(track);
        EXPECT_EQ(axes.basis, CarAxes::Basis::Found);
        EXPECT_TRUE(axes.asStored);
        for (std::size_t i = 0; i < track.size(); ++i)
            ASSERT_EQ(track.samples()[i].accelX, before.samples()[i].accelX) << i;
    }
}

// What cannot be told keeps its stored axes, and says so; a source that states its axes
// is not second-guessed.
TEST(CarAxes, WhatCannotBeToldKeepsItsStoredAxes)
{
    const Mount sideways{"", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const struct {
        const char* why;
        TimedTrack track;
        CarAxes::Basis basis;
    } cases[] = {
        {"no GPS speed", drive(sideways, false), CarAxes::Basis::Unknown},
        {"a steady speed, no change to follow", drive(sideways, true, 1.0, true), CarAxes::Basis::Unknown},
        {"a sensor that leaves gravity out", drive(sideways, true, 0.0), CarAxes::Basis::Unknown},
        {"GPMF states its axes", [&] {
             TimedTrack t = drive(sideways);
             t.source = TelemetrySource::Gpmf;
             return t;
         }(), CarAxes::Basis::Stated},
    };
    for (const auto& c : cases) {
        TimedTrack track = c.track;
        const CarAxes axes = CarAxes::Orient(track);
        EXPECT_EQ(axes.basis, c.basis) << c.why;
        EXPECT_EQ(axes.sureness, 0.0) << c.why;
        for (std::size_t i = 0; i < track.size(); ++i)
            ASSERT_EQ(track.samples()[i].accelY, c.track.samples()[i].accelY) << c.why << " " << i;
    }
    TimedTrack positions;
    TimedSample fix;
    fix.fields = TimedSample::Speed;
    positions.add(fix);
    EXPECT_EQ(CarAxes::Orient(positions).basis, CarAxes::Basis::None);
}
