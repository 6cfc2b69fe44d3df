#include "caraxes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Vec = std::array<double, 3>;

constexpr double kKmhPerSecondToG = 1.0 / 3.6 / 9.80665;
// Slower than this the car stands: what the sensor reads is gravity alone.
constexpr double kRestKmh = 2.0;
// Enough of a standstill to trust: a second of the camera's usual ten samples.
constexpr std::size_t kMinRestSamples = 10;
// Gravity as a sensor that keeps it reads it: about 1 g whatever its axes.
constexpr double kMinGravity = 0.75, kMaxGravity = 1.25;
// The speed's changes must be large enough to tell forward from noise: a car
// that only rolls at constant speed shows no forward.
constexpr double kMinSpeedChangeG = 0.03;
constexpr std::size_t kMinSpeedSteps = 8;
constexpr double kMinStepSeconds = 0.9, kMaxStepSeconds = 5.0;
// Below this fit the forward found is no better than a guess.
constexpr double kMinFit = 0.6;
// Found axes this close to the stored ones are the stored ones (noise, a camera
// mounted a little askew): the samples stay exactly as read.
constexpr double kAsStoredDegrees = 12.0;

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec scaled(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double length(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec unit(const Vec& a) { return scaled(a, 1.0 / length(a)); }
Vec accelOf(const TimedSample& s) { return {s.accelX, s.accelY, s.accelZ}; }

// Gravity: the mean G while the car stands, else over the whole track.
bool findUp(const TimedTrack& track, Vec& up, double& steadiness)
{
    Vec rest{}, all{};
    std::size_t restCount = 0, allCount = 0;
    double speed = -1;
    for (const TimedSample& s : track.samples()) {
        if (s.has(TimedSample::Speed))
            speed = s.speed;
        if (!s.has(TimedSample::Accel))
            continue;
        const Vec a = accelOf(s);
        all = {all[0] + a[0], all[1] + a[1], all[2] + a[2]};
        ++allCount;
        if (speed >= 0 && speed < kRestKmh) {
            rest = {rest[0] + a[0], rest[1] + a[1], rest[2] + a[2]};
            ++restCount;
        }
    }
    if (allCount == 0)
        return false;
    const Vec gravity = restCount >= kMinRestSamples ? scaled(rest, 1.0 / double(restCount))
                                                     : scaled(all, 1.0 / double(allCount));
    const double g = length(gravity);
    if (!(g >= kMinGravity && g <= kMaxGravity))
        return false;
    up = unit(gravity);
    // A standstill is the surest; a mean over the drive is a little less so.
    steadiness = (restCount >= kMinRestSamples ? 1.0 : 0.9) * (1.0 - std::min(1.0, std::fabs(g - 1.0) * 2.0));
    return true;
}

// One step of about a second between two speed samples: the sensor's mean G over it,
// and what the GPS says the car did: its speed's change, and where positions show
// the turn, the G across it (speed times the heading's change).
struct Step {
    Vec meanG{};
    double along = 0;  // g, forward positive
    double left = 0;   // g, left positive
    bool hasLeft = false;
};

double bearing(const TimedSample& from, const TimedSample& to)
{
    const double lat = (from.latitude + to.latitude) / 2 * M_PI / 180.0;
    return std::atan2((to.longitude - from.longitude) * std::cos(lat), to.latitude - from.latitude);
}

std::vector<Step> stepsOf(const TimedTrack& track)
{
    std::vector<Step> steps;
    std::vector<const TimedSample*> ends;  // the speed sample each step ends at
    const TimedSample* before = nullptr;
    Vec sum{};
    std::size_t count = 0;
    for (const TimedSample& s : track.samples()) {
        if (s.has(TimedSample::Accel) && before) {
            const Vec a = accelOf(s);
            sum = {sum[0] + a[0], sum[1] + a[1], sum[2] + a[2]};
            ++count;
        }
        if (!s.has(TimedSample::Speed))
            continue;
        // Steps of about a second: a speed repeated at the sensor's rate changes in jumps.
        if (before && s.seconds - before->seconds < kMinStepSeconds)
            continue;
        if (before && count > 0 && s.seconds - before->seconds <= kMaxStepSeconds) {
            Step step;
            step.meanG = scaled(sum, 1.0 / double(count));
            step.along = (s.speed - before->speed) / (s.seconds - before->seconds) * kKmhPerSecondToG;
            steps.push_back(step);
            ends.push_back(before);
            ends.push_back(&s);
        }
        before = &s;
        sum = {};
        count = 0;
    }
    // The turn: the heading from the step before to the step after, where all carry a
    // position and the car moves enough for a heading to mean anything.
    for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
        const TimedSample& a = *ends[2 * (i - 1)];
        const TimedSample& b = *ends[2 * (i - 1) + 1];
        const TimedSample& c = *ends[2 * (i + 1)];
        const TimedSample& d = *ends[2 * (i + 1) + 1];
        if (!(a.has(TimedSample::Position) && b.has(TimedSample::Position) && c.has(TimedSample::Position)
              && d.has(TimedSample::Position)) || b.speed < 10 || c.speed < 10)
            continue;
        // The heading of the step before and of the step after, and the time between them.
        const double turn = std::remainder(bearing(c, d) - bearing(a, b), 2 * M_PI);
        const double dt = (c.seconds + d.seconds - a.seconds - b.seconds) / 2;
        if (dt <= 0)
            continue;
        // The heading grows turning right, and the sensor then feels the pull towards
        // the turn's centre: to the car's right, against its left.
        steps[i].left = -(b.speed + c.speed) / 2 / 3.6 * (turn / dt) / 9.80665;
        steps[i].hasLeft = true;
    }
    return steps;
}

// The level direction the car drives in. With the turns known, the level G of each step
// is the car's (along, left) turned by one angle: the angle that fits best (Procrustes);
// without, the direction whose G follows the speed's changes (least squares).
bool findForward(const std::vector<Step>& steps, const Vec& up, Vec& forward, double& fit)
{
    const Vec any = std::fabs(up[0]) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0};
    const Vec e1 = unit(minus(any, scaled(up, dot(any, up))));
    const Vec e2 = cross(up, e1);
    double sumY = 0, sumYY = 0;
    std::size_t turns = 0;
    for (const Step& step : steps) {
        sumY += step.along;
        sumYY += step.along * step.along;
        turns += step.hasLeft ? 1 : 0;
    }
    if (steps.size() < kMinSpeedSteps)
        return false;
    const double meanY = sumY / double(steps.size());
    if (std::sqrt(std::max(0.0, sumYY / double(steps.size()) - meanY * meanY)) < kMinSpeedChangeG)
        return false;
    double angle = 0;
    if (turns >= kMinSpeedSteps) {
        double cosSum = 0, sinSum = 0, cc = 0, mm = 0;
        for (const Step& step : steps) {
            if (!step.hasLeft)
                continue;
            const double m1 = dot(step.meanG, e1), m2 = dot(step.meanG, e2);
            cosSum += step.along * m1 + step.left * m2;
            sinSum += step.along * m2 - step.left * m1;
            cc += step.along * step.along + step.left * step.left;
            mm += m1 * m1 + m2 * m2;
        }
        angle = std::atan2(sinSum, cosSum);
        fit = cc > 0 && mm > 0 ? std::clamp(std::hypot(cosSum, sinSum) / std::sqrt(cc * mm), 0.0, 1.0) : 0.0;
    } else {
        double s11 = 0, s12 = 0, s22 = 0, s1y = 0, s2y = 0;
        for (const Step& step : steps) {
            const double x1 = dot(step.meanG, e1), x2 = dot(step.meanG, e2);
            s11 += x1 * x1;
            s12 += x1 * x2;
            s22 += x2 * x2;
            s1y += x1 * step.along;
            s2y += x2 * step.along;
        }
        const double det = s11 * s22 - s12 * s12;
        if (!(det > 1e-12))
            return false;
        const double c1 = (s22 * s1y - s12 * s2y) / det;
        const double c2 = (s11 * s2y - s12 * s1y) / det;
        if (!(std::hypot(c1, c2) > 0))
            return false;
        angle = std::atan2(c2, c1);
        // How much of the speed's changes the level G along forward explains (uncentred R).
        fit = sumYY > 0 ? std::sqrt(std::clamp((c1 * s1y + c2 * s2y) / sumYY, 0.0, 1.0)) : 0.0;
    }
    forward = unit(minus(scaled(e1, std::cos(angle)), scaled(e2, -std::sin(angle))));
    return true;
}

// Gravity once the car's own pushes are known: each step's mean G less what the GPS
// says the car did along and across, which a drive without a stop would otherwise
// lean up by.
Vec refinedUp(const std::vector<Step>& steps, const Vec& forward, const Vec& left, const Vec& up)
{
    Vec sum{};
    for (const Step& step : steps) {
        const Vec g = minus(minus(step.meanG, scaled(forward, step.along)), scaled(left, step.hasLeft ? step.left : 0.0));
        sum = {sum[0] + g[0], sum[1] + g[1], sum[2] + g[2]};
    }
    return length(sum) > 0 ? unit(sum) : up;
}

}  // namespace

bool CarAxes::StatedBy(TelemetrySource source)
{
    switch (source) {
    case TelemetrySource::Log:   // the camera's own log, in its axes as it documents them
    case TelemetrySource::Gpmf:  // ORIN, or the order the maker documents
    case TelemetrySource::Sei:   // the car's own messages
        return true;
    default:
        return false;
    }
}

CarAxes CarAxes::Find(const TimedTrack& track)
{
    CarAxes axes;
    if (!track.has(TimedSample::Accel))
        return axes;
    if (StatedBy(track.source) || track.positional) {
        axes.basis = Basis::Stated;
        return axes;
    }
    axes.basis = Basis::Unknown;
    Vec up{}, forward{};
    double steadiness = 0, fit = 0;
    const std::vector<Step> steps = stepsOf(track);
    if (!findUp(track, up, steadiness) || !findForward(steps, up, forward, fit))
        return axes;
    // Once more with gravity freed of the drive's own pushes.
    up = refinedUp(steps, forward, cross(up, forward), up);
    if (!findForward(steps, up, forward, fit) || fit < kMinFit)
        return axes;
    const Vec left = cross(up, forward);
    axes.basis = Basis::Found;
    axes.sureness = std::clamp(fit * steadiness, 0.0, 1.0);
    const double tolerance = std::cos(kAsStoredDegrees * M_PI / 180.0);
    axes.asStored = forward[0] >= tolerance && up[2] >= tolerance;
    if (axes.asStored)
        return axes;
    std::copy(forward.begin(), forward.end(), axes.forward);
    std::copy(left.begin(), left.end(), axes.left);
    std::copy(up.begin(), up.end(), axes.up);
    return axes;
}

CarAxes CarAxes::Orient(TimedTrack& track)
{
    const CarAxes axes = Find(track);
    if (axes.basis != Basis::Found || axes.asStored)
        return axes;
    const Vec f{axes.forward[0], axes.forward[1], axes.forward[2]};
    const Vec l{axes.left[0], axes.left[1], axes.left[2]};
    const Vec u{axes.up[0], axes.up[1], axes.up[2]};
    for (TimedSample& s : track.samples()) {
        if (!s.has(TimedSample::Accel))
            continue;
        const Vec a = accelOf(s);
        s.accelX = dot(a, f);
        s.accelY = dot(a, l);
        s.accelZ = dot(a, u);
    }
    return axes;
}
