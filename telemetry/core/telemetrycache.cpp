#include "telemetrycache.h"

#include "logtrack.h"
#include "telemetryinputs.h"

#include <chrono>
#include <future>
#include <list>
#include <map>

namespace {

using Telemetry = std::shared_ptr<const RecordingTelemetry>;

std::int64_t wallClockNs()
{
    // File times are on the wall clock, so the settling window is measured on it.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What a recording's telemetry holds in memory: a camera log keeps its fixed
// arrays whatever its length, so it weighs about half a megabyte.
std::size_t footprint(const RecordingTelemetry& t)
{
    return sizeof t + (t.log ? sizeof(TelemetryTrack) : 0) + t.logText.bytes.capacity()
           + t.logText.passStarts.capacity() * sizeof(std::size_t)
           + (t.track.samples().capacity() + t.added.samples().capacity()) * sizeof(TimedSample);
}

}  // namespace

struct TelemetryCache::State {
    struct Entry {
        std::uint64_t id = 0;
        std::shared_future<Telemetry> value;
        bool ready = false;  // false while its read is under way
        std::vector<FileStamp> stamps;
        std::size_t bytes = 0;
        std::list<QString>::iterator used;  // in `recent` once ready
    };

    // Under mutex. Drops the least recently used until the bounds hold.
    void trim()
    {
        while (!recent.empty() && (int(recent.size()) > bounds.recordings || bytes > bounds.bytes))
            drop(entries.find(recent.back()));
    }
    std::map<QString, Entry>::iterator drop(std::map<QString, Entry>::iterator it)
    {
        if (it->second.ready) {
            bytes -= it->second.bytes;
            recent.erase(it->second.used);
        }
        return entries.erase(it);
    }

    Bounds bounds;
    mutable std::mutex mutex;
    std::map<QString, Entry> entries;
    std::list<QString> recent;  // ready entries, the most recently used first
    std::size_t bytes = 0;
    std::uint64_t reads = 0;
    std::uint64_t nextId = 0;
};

TelemetryCache::TelemetryCache() : TelemetryCache(Bounds()) {}

TelemetryCache::TelemetryCache(Bounds bounds) : m_state(std::make_unique<State>())
{
    m_state->bounds = bounds;
}

TelemetryCache::~TelemetryCache() = default;

TelemetryCache& TelemetryCache::Shared()
{
    // Never destroyed: workers still reading at exit must find it whole.
    static auto* cache = new TelemetryCache;
    return *cache;
}

std::shared_ptr<const RecordingTelemetry> TelemetryCache::Read(const QString& videoPath,
                                                               const RecordingTelemetryOptions& options)
{
    Telemetry plain = shared(videoPath);
    const bool otherDuration = options.durationSeconds > 0 && options.durationSeconds != plain->durationSeconds;
    const bool added = !options.addedTrackPath.isEmpty();
    if (!otherDuration && !added)
        return plain;
    // The caller's own view of what was read: no file is read again but the track it added.
    auto own = std::make_shared<RecordingTelemetry>(*plain);
    if (otherDuration) {
        own->durationSeconds = options.durationSeconds;
        if (own->log) {
            // A log's samples are laid over the recording's length.
            TimedTrackFromLog(*own->log, own->logReport, own->durationSeconds, own->track);
            own->axes = own->log->holdsTelemetry ? CarAxes::Orient(own->track) : CarAxes();
        }
    }
    if (added)
        ReadAddedTrack(options.addedTrackPath, own->startUtcMs, options.addedTrackOffsetSeconds, own->added);
    return own;
}

std::shared_ptr<const RecordingTelemetry> TelemetryCache::shared(const QString& videoPath)
{
    State& s = *m_state;
    std::promise<Telemetry> promise;
    std::uint64_t id = 0;
    for (;;) {
        std::shared_future<Telemetry> held;
        std::vector<FileStamp> stamps;
        std::uint64_t heldId = 0;
        double patienceSeconds = 0;
        {
            const std::lock_guard lock(s.mutex);
            const auto it = s.entries.find(videoPath);
            if (it == s.entries.end()) {
                // This thread reads; whoever asks meanwhile waits for it.
                id = ++s.nextId;
                State::Entry entry;
                entry.id = id;
                entry.value = promise.get_future().share();
                s.entries.emplace(videoPath, std::move(entry));
                break;
            }
            held = it->second.value;
            patienceSeconds = s.bounds.patienceSeconds;
            if (it->second.ready) {
                stamps = it->second.stamps;
                heldId = it->second.id;
            }
        }
        if (heldId == 0) {
            // Another thread reads it right now.
            if (held.wait_for(std::chrono::duration<double>(patienceSeconds)) == std::future_status::ready)
                return held.get();
            std::vector<FileStamp> ignored;
            Telemetry own = read(videoPath, ignored);
            const std::lock_guard lock(s.mutex);
            ++s.reads;
            return own;
        }
        // Stat outside the lock: a slow card holds up no other recording.
        const bool unchanged = TelemetryInputs::Unchanged(stamps);
        const std::lock_guard lock(s.mutex);
        const auto it = s.entries.find(videoPath);
        if (it == s.entries.end() || it->second.id != heldId)
            continue;  // replaced or dropped meanwhile: look again
        if (unchanged) {
            s.recent.splice(s.recent.begin(), s.recent, it->second.used);
            return held.get();
        }
        s.drop(it);
    }

    const std::int64_t startNs = wallClockNs();
    Telemetry telemetry;
    std::vector<FileStamp> stamps;
    try {
        telemetry = read(videoPath, stamps);
    } catch (...) {
        // Those waiting learn it too; nothing half-read stays.
        promise.set_exception(std::current_exception());
        const std::lock_guard lock(s.mutex);
        const auto it = s.entries.find(videoPath);
        if (it != s.entries.end() && it->second.id == id)
            s.drop(it);
        throw;
    }
    promise.set_value(telemetry);

    const std::lock_guard lock(s.mutex);
    ++s.reads;
    const auto it = s.entries.find(videoPath);
    if (it == s.entries.end() || it->second.id != id)
        return telemetry;
    const auto windowNs = std::int64_t(s.bounds.settleSeconds * 1e9);
    if (!TelemetryInputs::Settled(stamps, startNs, windowNs)) {
        // Shared with whoever waited for this read, but not trusted later.
        s.drop(it);
        return telemetry;
    }
    State::Entry& entry = it->second;
    entry.ready = true;
    entry.stamps = std::move(stamps);
    entry.bytes = footprint(*telemetry);
    s.recent.push_front(videoPath);
    entry.used = s.recent.begin();
    s.bytes += entry.bytes;
    s.trim();
    return telemetry;
}

std::shared_ptr<const RecordingTelemetry> TelemetryCache::read(const QString& videoPath, std::vector<FileStamp>& stamps)
{
    auto telemetry = std::make_shared<RecordingTelemetry>();
    TelemetryInputs inputs;
    ReadRecordingTelemetry(videoPath, *telemetry);
    stamps = inputs.Stamps();
    return telemetry;
}

std::uint64_t TelemetryCache::Reads() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->reads;
}

int TelemetryCache::Recordings() const
{
    const std::lock_guard lock(m_state->mutex);
    return int(m_state->recent.size());
}

std::size_t TelemetryCache::Bytes() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->bytes;
}

void TelemetryCache::Clear()
{
    const std::lock_guard lock(m_state->mutex);
    for (auto it = m_state->entries.begin(); it != m_state->entries.end();) {
        // A read under way finishes for those who wait on it, then finds itself gone.
        it = it->second.ready ? m_state->drop(it) : std::next(it);
    }
}

void TelemetryCache::SetBounds(Bounds bounds)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->bounds = bounds;
    m_state->trim();
}
