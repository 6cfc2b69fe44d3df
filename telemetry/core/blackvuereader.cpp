/*
 * Reads BlackVue telemetry, either from sidecar files beside the video or from the recording's
 * top-level "free" boxes. The NMEA log goes through NmeaTrackBuilder, while accelerometer records
 * are added to the track directly. Each parser reports success only when the track grew. The two
 * entry points set the source to BlackVue and sort by time only when some data was found.
 */
#include "blackvuereader.h"

#include "nmeatrackbuilder.h"
#include "sidecarfile.h"

#include <charconv>

namespace {

// 16 MiB (16,777,216 bytes) is the largest free box that is read into memory whole; larger ones
// are skipped.
constexpr std::uint64_t kMaxFreeBox = 16u << 20;

// Only the type of the box's first child is tested against these, before the whole payload is
// read.
bool isBlackVueChild(std::uint32_t type)
{
    for (const std::uint32_t t : {FourCC("cprt"), FourCC("sttm"), FourCC("ptnm"), FourCC("ptrh"), FourCC("thum"),
                                  FourCC("gps "), FourCC("3gf ")}) {
        if (type == t)
            return true;
    }
    return false;
}

}  // namespace

bool BlackVueReader::ParseGpsLog(std::string_view text, TimedTrack& track)
{
    NmeaTrackBuilder builder;
    // -1 means no sentence has parsed yet. Times count from the first line that parsed, not the
    // first line of the text. Example: stamps 1000 and 2500 give 0.0 s and 1.5 s.
    std::int64_t first = -1;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still handled, and then the text becomes empty.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.size() < 3 || line[0] != '[')
            continue;
        const std::size_t close = line.find(']');
        if (close == std::string_view::npos)
            continue;
        std::int64_t stamp = 0;
        const auto parsed = std::from_chars(line.data() + 1, line.data() + close, stamp);
        // The number must fill everything between the brackets; lines with other characters there,
        // or with negative stamps, are skipped.
        if (parsed.ec != std::errc() || parsed.ptr != line.data() + close || stamp < 0)
            continue;
        std::string_view sentence = line.substr(close + 1);
        // Some logs end a sentence with one more "[ms]".
        const std::size_t trailing = sentence.find('[');
        if (trailing != std::string_view::npos)
            sentence = sentence.substr(0, trailing);
        NmeaSentence s;
        if (!ParseNmeaSentence(sentence, s))
            continue;
        if (first < 0)
            first = stamp;
        // Milliseconds become seconds after the first stamp.
        builder.addSentence(s, static_cast<double>(stamp - first) / 1000.0);
    }
    const std::size_t before = track.size();
    builder.finish(track);
    // Success means finish() added samples, not merely that sentences were parsed.
    return track.size() > before;
}

bool BlackVueReader::Parse3gf(std::string_view bytes, TimedTrack& track)
{
    const std::size_t before = track.size();
    // A trailing partial record is ignored. Example: 25 bytes give two records, at offsets 0 and
    // 10.
    for (std::size_t at = 0; at + 10 <= bytes.size(); at += 10) {
        const std::uint32_t ms = ReadBe32(bytes, at);
        if (ms == 0xffffffffu)
            break;
        TimedSample s;
        s.seconds = ms / 1000.0;
        // The casts make the 16-bit values signed. Example: 0xFF80 is -128, which gives -1.0 g.
        s.accelX = static_cast<std::int16_t>(ReadBe16(bytes, at + 4)) / kCountsPerG;
        s.accelY = static_cast<std::int16_t>(ReadBe16(bytes, at + 6)) / kCountsPerG;
        s.accelZ = static_cast<std::int16_t>(ReadBe16(bytes, at + 8)) / kCountsPerG;
        s.fields = TimedSample::Accel;
        // The first sample the track refuses ends the parse, and the samples already added stay.
        if (!track.add(s))
            break;
    }
    return track.size() > before;
}

// Example: "/v/clip_F.mp4" yields "/v/clip_", and "/v/clip_RS.mp4" first drops the S and then the
// R. At most one base is ever returned.
std::vector<std::string> BlackVueReader::SidecarBases(const std::string& videoPath)
{
    std::vector<std::string> bases;
    const std::size_t slash = videoPath.rfind('/');
    const std::size_t dot = videoPath.rfind('.');
    // No extension, or a dot only in a folder name, means no base.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return bases;
    std::string stem = videoPath.substr(0, dot);
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    auto endsWithOneOf = [&](const char* letters) {
        // The stem must keep at least one character of the file name before the letter, so a video
        // named "F.mp4" has no base.
        return stem.size() > nameStart + 1 && std::string_view(letters).find(stem.back()) != std::string_view::npos;
    };
    // Upload letter (live, substream), then the channel letter.
    if (endsWithOneOf("LS") && stem.size() > nameStart + 2
        && std::string_view("FRIO").find(stem[stem.size() - 2]) != std::string_view::npos)
        stem.pop_back();
    if (endsWithOneOf("FRIO")) {
        stem.pop_back();
        bases.push_back(stem);
    }
    return bases;
}

bool BlackVueReader::ReadSidecars(const std::string& videoPath, TimedTrack& track)
{
    for (const std::string& base : SidecarBases(videoPath)) {
        std::string gps, accel;
        const bool haveGps = ReadSidecarFile(base + ".gps", gps);
        const bool haveAccel = ReadSidecarFile(base + ".3gf", accel);
        if (!haveGps && !haveAccel)
            continue;
        // Both parses run whenever their file was read, even if the GPS log already gave data.
        const bool gpsData = haveGps && ParseGpsLog(gps, track);
        const bool accelData = haveAccel && Parse3gf(accel, track);
        if (gpsData || accelData) {
            track.source = TelemetrySource::BlackVue;
            // GPS and accelerometer samples were appended in separate runs, so they are sorted
            // into one time order.
            track.sortByTime();
            return true;
        }
    }
    return false;
}

bool BlackVueReader::ReadEmbedded(const Mp4File& file, TimedTrack& track)
{
    std::string payload;
    for (const Mp4Box& box : file.topLevel()) {
        // Fewer than 8 payload bytes cannot hold a child's size and type.
        if (box.type != FourCC("free") || box.payloadSize() < 8 || box.payloadSize() > kMaxFreeBox)
            continue;
        // Only the first 8 bytes are read to check the first child's type at bytes 4–7; the whole
        // payload follows only for a match.
        if (!file.source()->read(box.payloadOffset(), 8, payload) || !isBlackVueChild(ReadBe32(payload, 4)))
            continue;
        if (!file.source()->read(box.payloadOffset(), static_cast<std::size_t>(box.payloadSize()), payload))
            continue;
        bool any = false;
        for (const Mp4Child& c : Mp4File::Children(payload)) {
            if (c.type == FourCC("gps "))
                any = ParseGpsLog(c.payload, track) || any;
            else if (c.type == FourCC("3gf "))
                any = Parse3gf(c.payload, track) || any;
        }
        // A free box that gives no data is passed over, and the next one is tried.
        if (any) {
            track.source = TelemetrySource::BlackVue;
            track.sortByTime();
            return true;
        }
    }
    return false;
}
