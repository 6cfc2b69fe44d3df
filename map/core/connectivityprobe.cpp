/*
 * Checks whether the map's tile host can be reached with one TCP connect on a detached thread, and
 * stores the outcome as 1 or 0 in a MapReachability that is shared through a shared_ptr. The
 * target comes from an environment variable in "host:port" form, or stays at the default.
 */
#include "connectivityprobe.h"

#include "connecttohost.h"

#include <cstdlib>
#include <system_error>
#include <thread>
#include <unistd.h>

ProbeTarget ConfiguredProbeTarget()
{
    ProbeTarget target;
    const char* configured = std::getenv("KESTREL_MAP_PROBE");
    if (!configured)
        return target;
    const std::string text = configured;
    // The last colon splits host from port: "localhost:8080" gives "localhost" and 8080. ":8080"
    // is rejected because its host would be empty.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return target;
    char* end = nullptr;
    const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
    // A port that is missing, has trailing characters, or lies outside 1–65535 keeps the default
    // target.
    if (end == text.c_str() + colon + 1 || *end != '\0' || port <= 0 || port > 65535)
        return target;
    target.host = text.substr(0, colon);
    target.port = int(port);
    return target;
}

int ConnectivityProbe(MapReachability& state, const ProbeTarget& target)
{
    const int fd = ConnectToHost(target.port, target.host.empty() ? nullptr : target.host.c_str(),
                                 target.timeoutMs);
    if (fd == -1) {
        state.mapReachable.store(0);
    } else {
        state.mapReachable.store(1);
        ::close(fd);
    }
    return 0;
}

void LaunchConnectivityProbe(std::shared_ptr<MapReachability> state, ProbeTarget target,
                             std::function<void()> done)
{
    if (!state)
        return;
    try {
        // The lambda holds the shared_ptr, so the state outlives its other owners until the probe
        // finishes writing.
        std::thread([state = std::move(state), target = std::move(target), done = std::move(done)] {
            ConnectivityProbe(*state, target);
            if (done)
                done();
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started: the map stays unreachable (0), which
        // only stops the marker from moving.
    }
}
