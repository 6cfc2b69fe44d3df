/*
 * Turns telemetry tracks into lists of map route points, keeping only samples with a usable
 * position fix and clamped speeds. A timed track can also be cut to one recording's span. Two more
 * helpers thin a route evenly and pick the list rows nearest the current one.
 */
#include "maproute.h"

#include "telemetrytrack.h"
#include "timedtrack.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

double routeSpeed(double speed)
{
    // A NaN or infinite speed becomes 0. A finite one is held within 0 to kMaxRouteSpeed, so −3
    // gives 0 and 5000 gives 1000.
    return std::isfinite(speed) ? std::clamp(speed, 0.0, kMaxRouteSpeed) : 0.0;
}

}  // namespace

bool IsRouteFix(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return false;
    if (std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0)
        return false;
    // Exactly 0/0 is a receiver without a fix, while a point on just one zero line is still
    // accepted.
    return !(latitude == 0.0 && longitude == 0.0);
}

std::vector<RoutePoint> ExtractRoute(const TelemetryTrack& track)
{
    std::vector<RoutePoint> route;
    // The count is clamped to the arrays' capacity so that a bad sampleCount cannot index past
    // them.
    const int count = std::clamp(track.sampleCount, 0, kTelemetryCapacity);
    for (int i = 0; i < count; ++i) {
        if (!IsRouteFix(track.latitude[i], track.longitude[i]))
            continue;
        RoutePoint point;
        point.sampleIndex = i;
        point.latitude = track.latitude[i];
        point.longitude = track.longitude[i];
        point.speed = routeSpeed(track.speed[i]);
        route.push_back(point);
    }
    return route;
}

std::vector<RoutePoint> ExtractTimedRoute(const TimedTrack& track)
{
    std::vector<RoutePoint> route;
    const std::vector<TimedSample>& samples = track.samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const TimedSample& s = samples[i];
        if (!s.has(TimedSample::Position) || !IsRouteFix(s.latitude, s.longitude))
            continue;
        RoutePoint point;
        point.sampleIndex = static_cast<int>(i);
        point.latitude = s.latitude;
        point.longitude = s.longitude;
        point.speed = s.has(TimedSample::Speed) ? routeSpeed(s.speed) : 0.0;
        route.push_back(point);
    }
    return route;
}

std::vector<RoutePoint> ExtractTimedRoute(const TimedTrack& track, double durationSeconds)
{
    std::vector<RoutePoint> route = ExtractTimedRoute(track);
    if (durationSeconds <= 0 || route.empty())
        return route;
    const std::vector<TimedSample>& samples = track.samples();
    const auto secondsOf = [&](const RoutePoint& point) { return samples[std::size_t(point.sampleIndex)].seconds; };
    std::size_t first = 0;
    // first becomes the last fix at or before 0 s. With times −5, −1, 2, 8, 12 and a duration of
    // 10, it stops at −1, because the next time (2) is above 0.
    while (first + 1 < route.size() && secondsOf(route[first + 1]) <= 0)
        ++first;
    std::size_t last = first;
    // last advances while its own time is under the duration. In the same example it goes −1, 2,
    // 8, then 12, so the result is −1, 2, 8, 12.
    while (last + 1 < route.size() && secondsOf(route[last]) < durationSeconds)
        ++last;
    return std::vector<RoutePoint>(route.begin() + std::ptrdiff_t(first), route.begin() + std::ptrdiff_t(last) + 1);
}

std::vector<RoutePoint> ThinRoute(const std::vector<RoutePoint>& route, int maxPoints)
{
    const int keep = std::max(maxPoints, 2);
    const int size = static_cast<int>(route.size());
    if (size <= keep)
        return route;
    std::vector<RoutePoint> thinned;
    thinned.reserve(std::size_t(keep));
    // Point k of keep lies at k * (size - 1) / (keep - 1): both ends exactly.
    for (int k = 0; k < keep; ++k)
        thinned.push_back(route[std::size_t(static_cast<long long>(k) * (size - 1) / (keep - 1))]);
    return thinned;
}

std::vector<int> NearbyRows(int rowCount, int currentRow, int maxRows)
{
    std::vector<int> rows;
    if (rowCount <= 0 || maxRows <= 0)
        return rows;
    const bool inList = currentRow >= 0 && currentRow < rowCount;
    if (!inList) {
        // When currentRow is outside the list, the first maxRows rows are returned from row 0.
        for (int r = 0; r < rowCount && int(rows.size()) < maxRows; ++r)
            rows.push_back(r);
        return rows;
    }
    // The search widens one step at a time, after before before. With 5 rows, current 2 and max 3,
    // this gives 3, 1, 4. The loop ends once both sides run off the list.
    for (int step = 1; int(rows.size()) < maxRows; ++step) {
        const int after = currentRow + step;
        const int before = currentRow - step;
        if (after >= rowCount && before < 0)
            break;
        if (after < rowCount)
            rows.push_back(after);
        if (before >= 0 && int(rows.size()) < maxRows)
            rows.push_back(before);
    }
    return rows;
}
