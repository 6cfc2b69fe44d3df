/*
 * Finds a recording's telemetry in a card's shared GPS text log. indexLog splits the log into
 * comma-separated lines, grouped by the capture stem of the file each line names. fill turns one
 * capture's lines into a track timed from its earliest line. ReadSidecar looks for logs in the
 * recording's folder and its parents. logsIn and cachedIndex cache folder listings and parsed logs
 * per path until the modification time changes, under mutexes, and clear a cache whole when it is
 * full.
 */
#include "seventymailog.h"

#include "sidecarfile.h"
#include "telemetryinputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kKmhPerCmPerSecond = 0.036;

std::string_view baseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The name without extension and channel letter: what front and rear share.
std::string captureStem(std::string_view fileName)
{
    // Example: "dir/clip7F.mp4" gives "CLIP7". The extension and one trailing character are
    // dropped and the rest is upper-cased, so files that differ only in that letter share a key.
    std::string_view name = baseName(fileName);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    if (!name.empty())
        name.remove_suffix(1);
    std::string stem(name);
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return stem;
}

bool number(std::string_view text, double& value)
{
    // Only leading spaces and trailing spaces or carriage returns are trimmed. Any other leftover
    // text, or a non-finite value, fails.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.remove_suffix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

struct Line {
    double second = 0;
    TimedSample sample;  // its time not yet set
};

using Index = std::unordered_map<std::string, std::vector<Line>>;

// Every line of the log by the capture it names; damaged lines counted.
Index indexLog(std::string_view text, int& damaged)
{
    Index index;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Empty lines and lines starting with '$' are skipped without being counted as damaged.
        if (line.empty() || line.front() == '$')
            continue;
        std::string_view f[13];
        std::size_t count = 0;
        // At most 13 fields are kept, and text after the thirteenth comma is ignored.
        while (count < 13) {
            const std::size_t comma = line.find(',');
            f[count++] = line.substr(0, comma);
            if (comma == std::string_view::npos)
                break;
            line.remove_prefix(comma + 1);
        }
        double second = 0, lat = 0, lon = 0, speed = 0, x = 0, y = 0, z = 0;
        // A line needs ten fields and a non-negative second; everything else in it is optional.
        if (count < 10 || !number(f[0], second) || second < 0) {
            ++damaged;
            continue;
        }
        Line l;
        l.second = second;
        TimedSample& s = l.sample;
        // Position needs status "A" and both coordinates, and speed is read only alongside a
        // position. Field 5 is in cm/s, so 1000 becomes 36 km/h.
        if (f[1] == "A" && number(f[2], lat) && number(f[3], lon)) {
            s.latitude = lat;
            s.longitude = lon;
            s.fields |= TimedSample::Position;
            if (number(f[5], speed)) {
                s.speed = speed * kKmhPerCmPerSecond;
                s.fields |= TimedSample::Speed;
            }
        }
        if (number(f[6], x) && number(f[7], y) && number(f[8], z)) {
            // Acceleration is divided by 100, so a logged 98 becomes 0.98.
            s.accelX = x / 100;
            s.accelY = y / 100;
            s.accelZ = z / 100;
            s.fields |= TimedSample::Accel;
        }
        // The tenth field names the capture, trimmed of trailing carriage returns and spaces.
        std::string_view name = f[9];
        while (!name.empty() && (name.back() == '\r' || name.back() == ' '))
            name.remove_suffix(1);
        index[captureStem(name)].push_back(l);
    }
    return index;
}

bool fill(const std::vector<Line>& lines, TimedTrack& track)
{
    if (lines.empty())
        return false;
    // Times are made relative to the capture's earliest line, which need not come first in the
    // file. For example, seconds 500, 498 and 499 become 2, 0 and 1.
    double first = lines.front().second;
    for (const Line& l : lines)
        first = std::min(first, l.second);
    for (const Line& l : lines) {
        // A line a day away from the recording's others is no line of it.
        if (l.second - first > 86400) {
            ++track.damagedSamples;
            continue;
        }
        TimedSample s = l.sample;
        s.seconds = l.second - first;
        // The first sample the track refuses ends the copy, and lines without fields are dropped
        // silently. The function returns true even when nothing was added.
        if (s.fields != 0 && !track.add(s))
            break;
    }
    track.source = TelemetrySource::SeventyMai;
    track.sortByTime();
    return true;
}

std::int64_t modifiedNs(const struct stat& info)
{
    // Modification time in nanoseconds; together with size, it decides whether a cached parse is
    // still current.
    return info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
}

struct CachedLog {
    std::int64_t modified = 0;
    std::int64_t size = -1;
    std::shared_ptr<const Index> index;
    int damaged = 0;
};

// A card's log is parsed once for its recordings (a drive of a thousand asks a thousand times).
std::shared_ptr<const Index> cachedIndex(const std::string& path, int& damaged)
{
    static std::mutex mutex;
    static std::map<std::string, CachedLog> cache;
    // Noted even when this cache answers, so a recording's cached read sees the log change.
    TelemetryInputs::Note(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    {
        const std::lock_guard lock(mutex);
        const auto it = cache.find(path);
        if (it != cache.end() && it->second.modified == modifiedNs(info) && it->second.size == info.st_size) {
            damaged = it->second.damaged;
            return it->second.index;
        }
    }
    // The log is read and parsed outside the lock, so two callers can parse the same log at once
    // and the later store replaces the earlier. The index is shared and never changed afterwards.
    std::string text;
    if (!ReadSidecarFile(path, text))
        return nullptr;
    CachedLog entry;
    entry.modified = modifiedNs(info);
    entry.size = info.st_size;
    entry.index = std::make_shared<const Index>(indexLog(text, entry.damaged));
    damaged = entry.damaged;
    const std::lock_guard lock(mutex);
    // Once eight logs are cached, the whole cache is dropped rather than one entry evicted.
    if (cache.size() >= 8)
        cache.clear();
    cache[path] = entry;
    return entry.index;
}

bool isLogName(const std::string& name);

// The logs of a folder, sorted; listed once while the folder stays as it
// is (every recording of a card asks about the same few folders).
std::vector<std::string> logsIn(const std::string& folder)
{
    struct Listing {
        std::int64_t modified = 0;
        std::vector<std::string> logs;
    };
    static std::mutex mutex;
    static std::map<std::string, Listing> cache;
    // A log added to the folder moves its time.
    TelemetryInputs::Note(folder);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    {
        const std::lock_guard lock(mutex);
        const auto it = cache.find(folder);
        // A cached listing is returned by value, so callers hold their own copy while others
        // refill the cache.
        if (it != cache.end() && it->second.modified == modifiedNs(info))
            return it->second.logs;
    }
    Listing listing;
    listing.modified = modifiedNs(info);
    namespace fs = std::filesystem;
    std::error_code error;
    // An error while listing ends the scan quietly, and whatever was found so far is cached.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (isLogName(name))
            listing.logs.push_back(it->path().string());
    }
    std::sort(listing.logs.begin(), listing.logs.end());
    const std::lock_guard lock(mutex);
    if (cache.size() >= 64)
        cache.clear();
    cache[folder] = listing;
    return listing.logs;
}

bool isLogName(const std::string& name)
{
    // A log name must start with "GPSData" (case-sensitive), end in ".txt" (any case) and be at
    // least twelve characters long.
    if (name.size() < 12 || name.compare(0, 7, "GPSData") != 0)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".txt";
}

}  // namespace

bool SeventyMaiLog::IsFamilyName(std::string_view fileName)
{
    std::string_view n = baseName(fileName);
    const std::size_t dot = n.rfind('.');
    if (dot != std::string_view::npos)
        n = n.substr(0, dot);
    // AA YYYYMMDD - hhmmss - counter channel
    const auto digits = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i) {
            if (i >= n.size() || n[i] < '0' || n[i] > '9')
                return false;
        }
        return true;
    };
    // The name must be two upper-case letters, eight digits, '-', six digits, '-', then at least
    // one digit before the final channel letter. That letter may be F, B or I, in either case.
    if (n.size() < 20 || !std::isupper(static_cast<unsigned char>(n[0])) || !std::isupper(static_cast<unsigned char>(n[1]))
        || !digits(2, 8) || n[10] != '-' || !digits(11, 6) || n[17] != '-' || !digits(18, n.size() - 19))
        return false;
    const char channel = static_cast<char>(std::toupper(static_cast<unsigned char>(n.back())));
    return channel == 'F' || channel == 'B' || channel == 'I';
}

bool SeventyMaiLog::Parse(std::string_view text, std::string_view fileName, TimedTrack& track)
{
    int damaged = 0;
    // The whole text is indexed although only one capture is wanted. Damaged lines are counted
    // only when that capture is found.
    const Index index = indexLog(text, damaged);
    const auto it = index.find(captureStem(fileName));
    if (it == index.end())
        return false;
    track.damagedSamples += damaged;
    return fill(it->second, track);
}

bool SeventyMaiLog::ReadSidecar(const std::string& videoPath, TimedTrack& track)
{
    if (!IsFamilyName(videoPath))
        return false;
    std::filesystem::path folder = std::filesystem::path(videoPath).parent_path();
    const std::string stem = captureStem(videoPath);
    // Searches the recording's folder and at most two folders above it, taking logs in sorted
    // order. The first log that names the capture wins.
    for (int level = 0; level < 3 && !folder.empty(); ++level, folder = folder.parent_path()) {
        for (const std::string& log : logsIn(folder.string())) {
            int damaged = 0;
            const std::shared_ptr<const Index> index = cachedIndex(log, damaged);
            if (!index)
                continue;
            const auto found = index->find(stem);
            if (found != index->end() && fill(found->second, track))
                return true;
        }
        // parent_path of the root is the root itself, so stopping here keeps the root's logs from
        // being searched twice.
        if (folder == folder.root_path())
            break;
    }
    return false;
}
