#pragma once
// What every telemetry reader promises of the track it fills, whatever the
// bytes: no more samples than the bound, finite times (so that sorting them
// is defined), positions on the globe (latitude within ±90, longitude within
// ±180, both finite), no speed that is not a number; and, for a whole
// recording or a log its reader sorts, times in order. A broken promise
// names the reader and the sample and aborts, which libFuzzer reports with
// the input. Reads past the input are ASan's to catch: the fuzzers hand the
// readers views of buffers exactly the input's size.

#include "timedtrack.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace trackpromises {

enum class Order { Any, ByTime };

[[noreturn]] inline void broken(const char* reader, std::size_t index, const TimedSample& s, const char* what)
{
    std::fprintf(stderr, "%s broke a promise at sample %zu: %s (t=%g lat=%g lon=%g speed=%g fields=%u)\n", reader, index,
                 what, s.seconds, s.latitude, s.longitude, s.speed, unsigned(s.fields));
    std::abort();
}

inline void Check(const std::vector<TimedSample>& samples, Order order, const char* reader)
{
    if (samples.size() > TimedTrack::kMaxSamples) {
        std::fprintf(stderr, "%s holds %zu samples, more than its bound\n", reader, samples.size());
        std::abort();
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const TimedSample& s = samples[i];
        if (!std::isfinite(s.seconds))
            broken(reader, i, s, "a time that is not finite");
        if (s.has(TimedSample::Position)) {
            if (!(std::fabs(s.latitude) <= 90.0))
                broken(reader, i, s, "a latitude outside ±90");
            if (!(std::fabs(s.longitude) <= 180.0))
                broken(reader, i, s, "a longitude outside ±180");
        }
        if (s.has(TimedSample::Speed) && !std::isfinite(s.speed))
            broken(reader, i, s, "a speed that is not a number");
        if (order == Order::ByTime && i > 0 && s.seconds < samples[i - 1].seconds)
            broken(reader, i, s, "a time before the sample's predecessor");
    }
}

inline void Check(const TimedTrack& track, Order order, const char* reader)
{
    Check(track.samples(), order, reader);
}

// The input in a heap block of exactly its size, so that a read one byte past
// it is a heap overflow ASan reports (libFuzzer's own copy is such a block
// too; a std::string may have room behind its end).
class ExactBytes {
public:
    ExactBytes(const void* data, std::size_t size, std::string_view prefix = {})
        : m_size(prefix.size() + size), m_bytes(new char[m_size])
    {
        if (!prefix.empty())
            std::memcpy(m_bytes.get(), prefix.data(), prefix.size());
        if (size)
            std::memcpy(m_bytes.get() + prefix.size(), data, size);
    }
    std::string_view view() const { return {m_bytes.get(), m_size}; }
    char* data() { return m_bytes.get(); }

private:
    std::size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

}  // namespace trackpromises
