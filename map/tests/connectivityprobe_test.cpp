/*
 * Tests a blocking TCP connect helper and a reachability probe built on it, using loopback
 * sockets. LoopbackListener gives each test a port that accepts connections, and closedPort gives
 * a port that refuses them. Tables of cases drive ConnectToHost directly, and drive
 * ConnectivityProbe both inline and through LaunchConnectivityProbe on its own thread. The probe
 * writes its outcome into a shared MapReachability, and the launched form reports completion
 * through a callback, which the tests turn into a future with a timeout. A last group checks how
 * the probe target is read from the KESTREL_MAP_PROBE environment variable.
 */
#include "connecttohost.h"
#include "connectivityprobe.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

// A listening socket on 127.0.0.1 with a port the system picked.
class LoopbackListener {
public:
    // Binds to port 0 so the kernel picks a free port, then reads it back with getsockname; if
    // socket, bind or listen fails, m_port stays 0, which the tests catch with ASSERT_GT.
    LoopbackListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        // Nothing ever calls accept: the kernel completes handshakes into a listen queue of up to
        // 8, and that is all a client connect needs to succeed.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 8) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~LoopbackListener() { close(); }
    // Resets m_fd to -1, so the destructor's later call closes nothing a second time.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback port that nothing listens on.
int closedPort()
{
    // Binding and then closing frees the port the kernel handed out, so a connect to it afterwards
    // finds nothing listening.
    LoopbackListener l;
    const int port = l.port();
    l.close();
    return port;
}

// Listening takes the listener's port, Closed takes a freshly freed one, and Fixed takes the
// number given in the case.
enum class PortKind { Listening, Closed, Fixed };

struct ConnectCase {
    const char* name;
    const char* host;
    PortKind kind;
    int fixedPort;
    bool connects;
};

// Lets gtest print a case by its name in failure output instead of as raw bytes.
void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

class ConnectToHostCases : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectToHostCases, ConnectsOnlyWhereSomethingListens)
{
    const ConnectCase& c = GetParam();
    // A listener is made for every case, even one that does not use it, and the ASSERT stops the
    // case if the loopback socket could not be set up.
    LoopbackListener listener;
    ASSERT_GT(listener.port(), 0);
    int port = c.fixedPort;
    if (c.kind == PortKind::Listening)
        port = listener.port();
    else if (c.kind == PortKind::Closed)
        port = closedPort();

    // ConnectToHost returns a descriptor of 0 or more when it connects and -1 when it fails, which
    // is what the two branches check.
    const int fd = ConnectToHost(port, c.host, 5000);
    if (c.connects) {
        EXPECT_GE(fd, 0);
    } else {
        EXPECT_EQ(fd, -1);
    }
    // Closed here so no descriptor outlives the case.
    if (fd >= 0)
        ::close(fd);
}

// A null host is expected to mean the loopback, and ports 0 and 70000 lie outside 1 to 65535 and
// must fail. The name generator reuses each case's name, so names must stay unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectToHostCases,
    ::testing::Values(ConnectCase{"LoopbackByAddress", "127.0.0.1", PortKind::Listening, 0, true},
                      ConnectCase{"NullHostMeansLoopback", nullptr, PortKind::Listening, 0, true},
                      ConnectCase{"LocalhostByName", "localhost", PortKind::Listening, 0, true},
                      ConnectCase{"ClosedPortFails", "127.0.0.1", PortKind::Closed, 0, false},
                      ConnectCase{"UnresolvableHostFails", "nonexistent.invalid", PortKind::Fixed, 80, false},
                      ConnectCase{"PortZeroFails", "127.0.0.1", PortKind::Fixed, 0, false},
                      ConnectCase{"PortAboveRangeFails", "127.0.0.1", PortKind::Fixed, 70000, false}),
    [](const ::testing::TestParamInfo<ConnectCase>& info) { return std::string(info.param.name); });

TEST(ConnectToHost, HandsBackABlockingConnectedSocket)
{
    LoopbackListener listener;
    // Called without its third argument, so the connect uses that parameter's default.
    const int fd = ConnectToHost(listener.port(), nullptr);
    ASSERT_GE(fd, 0);
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    // The peer's port must equal the listener's, which shows the descriptor is connected to this
    // listener and not merely open.
    ASSERT_EQ(::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len), 0);
    EXPECT_EQ(ntohs(peer.sin_port), listener.port());
    ::close(fd);
}

// Sockets need no start-up here, so probes that overlap (two language changes
// in quick succession) each connect, whichever starts first.
TEST(ConnectivityProbe, OverlappingProbesEachConnect)
{
    LoopbackListener listener;
    ASSERT_GT(listener.port(), 0);
    // Eight probes against a listen queue of 8, all launched before any is awaited, so their
    // connects overlap.
    constexpr int kProbes = 8;
    std::vector<std::shared_ptr<MapReachability>> states;
    // Sized once and never grown, so the elements each callback captures by reference stay valid
    // while the probes run.
    std::vector<std::promise<void>> finished(kProbes);
    ProbeTarget target;
    target.host = "127.0.0.1";
    target.port = listener.port();
    target.timeoutMs = 5000;
    for (int i = 0; i < kProbes; ++i) {
        states.push_back(std::make_shared<MapReachability>());
        LaunchConnectivityProbe(states.back(), target, [&finished, i] { finished[i].set_value(); });
    }
    for (int i = 0; i < kProbes; ++i) {
        // The 60 s wait keeps a hung probe from blocking the suite, and the index printed with a
        // failure names the probe.
        ASSERT_EQ(finished[i].get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready) << i;
        EXPECT_EQ(states[i]->mapReachable.load(), 1) << i;
    }
}

// In every row, before is the opposite of expected, so a passing case shows the probe overwrote
// the stored value and did not merely leave it.
struct ProbeCase {
    const char* name;
    PortKind kind;
    const char* host;
    int before;
    int expected;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ConnectivityProbeCases : public ::testing::TestWithParam<ProbeCase> {
protected:
    static ProbeTarget targetFor(const ProbeCase& c, const LoopbackListener& listener)
    {
        ProbeTarget t;
        t.host = c.host;
        // Fixed cases get port 80, used only with a host that cannot resolve, so the port is never
        // reached.
        t.port = c.kind == PortKind::Listening ? listener.port() : c.kind == PortKind::Closed ? closedPort() : 80;
        t.timeoutMs = 5000;
        return t;
    }
};

TEST_P(ConnectivityProbeCases, StoresTheOutcomeOfItsOneConnection)
{
    const ProbeCase& c = GetParam();
    LoopbackListener listener;
    MapReachability state;
    state.mapReachable = c.before;
    // The probe returns 0 whether or not it connected; the outcome lives only in state.
    EXPECT_EQ(ConnectivityProbe(state, targetFor(c, listener)), 0);
    EXPECT_EQ(state.mapReachable.load(), c.expected);
}

TEST_P(ConnectivityProbeCases, LaunchedOnItsOwnThreadStoresTheSameOutcome)
{
    const ProbeCase& c = GetParam();
    LoopbackListener listener;
    auto state = std::make_shared<MapReachability>();
    state->mapReachable = c.before;
    std::promise<void> finished;
    // The promise lives in this stack frame, which the 60 s wait below keeps alive until the
    // callback has run.
    LaunchConnectivityProbe(state, targetFor(c, listener), [&finished] { finished.set_value(); });
    // A guard against a hung probe, not a speed requirement.
    ASSERT_EQ(finished.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(state->mapReachable.load(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ConnectivityProbeCases,
                         ::testing::Values(ProbeCase{"ReachableHostSetsOne", PortKind::Listening, "127.0.0.1", 0, 1},
                                           ProbeCase{"EmptyHostMeansLoopback", PortKind::Listening, "", 0, 1},
                                           ProbeCase{"ClosedPortSetsZero", PortKind::Closed, "127.0.0.1", 1, 0},
                                           ProbeCase{"UnresolvableHostSetsZero", PortKind::Fixed,
                                                     "nonexistent.invalid", 1, 0}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

TEST(ConnectivityProbe, OutlivesThePanelThatStartedIt)
{
    LoopbackListener listener;
    std::promise<void> finished;
    {
        auto state = std::make_shared<MapReachability>();
        ProbeTarget t;
        t.host = "127.0.0.1";
        t.port = listener.port();
        // timeoutMs is left at its default here.
        LaunchConnectivityProbe(state, t, [&finished] { finished.set_value(); });
        // The panel's reference goes here; the probe keeps the state alive.
    }
    // Under the sanitizers a write into a released panel would fail here.
    ASSERT_EQ(finished.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(ConnectivityProbe, TargetIsTheTileHostUnlessTheEnvironmentNamesAHostAndPort)
{
    // Only host:port, with a non-empty host and a port of 1 to 65535 given wholly in digits,
    // replaces the default. A missing colon, an empty part, 0, 65536 or trailing letters all fall
    // back to the default host on port 80.
    const struct {
        const char* value;
        const char* host;
        int port;
    } cases[] = {
        {nullptr, "tile.openstreetmap.org", 80},
        {"127.0.0.1:9", "127.0.0.1", 9},
        {"localhost:65535", "localhost", 65535},
        {"cache.local:8080", "cache.local", 8080},
        {"127.0.0.1", "tile.openstreetmap.org", 80},
        {":80", "tile.openstreetmap.org", 80},
        {"host:", "tile.openstreetmap.org", 80},
        {"host:0", "tile.openstreetmap.org", 80},
        {"host:65536", "tile.openstreetmap.org", 80},
        {"host:80x", "tile.openstreetmap.org", 80},
    };
    // The value is copied into kept because setenv may invalidate the pointer getenv returned. It
    // is put back at the end so later tests see the environment as it was.
    const char* saved = std::getenv("KESTREL_MAP_PROBE");
    const std::string kept = saved ? saved : "";
    for (const auto& c : cases) {
        // A null value removes the variable, covering the unset case.
        c.value ? ::setenv("KESTREL_MAP_PROBE", c.value, 1) : ::unsetenv("KESTREL_MAP_PROBE");
        const ProbeTarget target = ConfiguredProbeTarget();
        EXPECT_EQ(target.host, c.host) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(target.port, c.port) << (c.value ? c.value : "(unset)");
    }
    saved ? ::setenv("KESTREL_MAP_PROBE", kept.c_str(), 1) : ::unsetenv("KESTREL_MAP_PROBE");
}

TEST(ConnectivityProbe, WithoutStateStartsNothing)
{
    bool ran = false;
    // With a null state the callback must not have run by the time the call returns; ran is
    // checked straight away.
    LaunchConnectivityProbe(nullptr, ProbeTarget{}, [&ran] { ran = true; });
    EXPECT_FALSE(ran);
}

}  // namespace
