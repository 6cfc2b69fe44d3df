/*
 * Pulls SeiMessage telemetry out of an MP4's H.264 track without decoding any picture. Read takes
 * the NAL length size from avcC. For each frame it reads a small window and steps through the
 * length-prefixed units up to the first slice. Each SEI unit goes to ParseNal, which unescapes it,
 * walks its messages in walkMessages and adds one sample per decodable message, timed by its
 * frame.
 */
#include "seireader.h"

#include "seimessage.h"

namespace {

constexpr double kStandardGravity = 9.80665;
constexpr double kKmhPerMetrePerSecond = 3.6;
constexpr std::size_t kMaxSeiBytes = 1u << 16;
constexpr int kNalSei = 6;
constexpr int kPayloadUserDataUnregistered = 5;

// NAL units of one frame that may come before its first slice.
constexpr int kMaxUnitsBeforeSlice = 64;
constexpr std::uint64_t kWindowBytes = 256;
// A camera that writes telemetry writes it with every frame; a video whose
// first frames hold none (any other encoder's) is not walked to its end.
constexpr std::size_t kProbeFrames = 90;

}  // namespace

std::string SeiReader::Unescape(std::string_view nal)
{
    std::string out;
    out.reserve(nal.size());
    int zeros = 0;
    for (const char c : nal) {
        // Two zeros followed by 03 mark an emulation-prevention byte, so 00 00 03 01 becomes 00 00
        // 01. The count restarts after a dropped byte.
        if (zeros >= 2 && c == 3) {
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        out.push_back(c);
    }
    return out;
}

bool SeiReader::walkMessages(std::string_view rbsp, void (*visit)(std::string_view, void*), void* context,
                             int* cutShort)
{
    if (rbsp.empty() || (rbsp[0] & 0x1f) != kNalSei)
        return false;
    std::size_t at = 1;
    // Messages until the trailing bits (0x80) or the end.
    while (at < rbsp.size() && !(static_cast<std::uint8_t>(rbsp[at]) == 0x80 && at + 1 == rbsp.size())) {
        std::size_t type = 0, size = 0;
        while (at < rbsp.size() && static_cast<std::uint8_t>(rbsp[at]) == 0xff) {
            type += 255;
            ++at;
        }
        if (at >= rbsp.size())
            return false;
        type += static_cast<std::uint8_t>(rbsp[at++]);
        while (at < rbsp.size() && static_cast<std::uint8_t>(rbsp[at]) == 0xff) {
            size += 255;
            ++at;
        }
        if (at >= rbsp.size())
            return false;
        size += static_cast<std::uint8_t>(rbsp[at++]);
        std::string_view message;
        // A size running past the end returns false, so any later messages in that unit are lost
        // as well.
        if (size > rbsp.size() - at) {
            // Ours, by its start, but the unit ends before the message does.
            if (cutShort && type == kPayloadUserDataUnregistered && SeiTelemetryPayload(rbsp.substr(at), message))
                ++*cutShort;
            return false;
        }
        if (type == kPayloadUserDataUnregistered && SeiTelemetryPayload(rbsp.substr(at, size), message))
            visit(message, context);
        at += size;
    }
    return true;
}

int SeiReader::ParseNal(std::string_view nal, double seconds, TimedTrack& track)
{
    int added = 0;
    int cutShort = 0;
    ForEachTelemetryMessage(nal, [&](std::string_view bytes) {
        SeiMessage m;
        if (!SeiMessage::Decode(bytes, m)) {
            ++track.damagedSamples;
            return;
        }
        TimedSample s;
        s.seconds = seconds;
        if (m.hasPosition) {
            s.latitude = m.latitude;
            s.longitude = m.longitude;
            s.fields |= TimedSample::Position;
        }
        if (m.hasSpeed) {
            // Metres per second to km/h: 10 becomes 36.
            s.speed = m.speedMetresPerSecond * kKmhPerMetrePerSecond;
            s.fields |= TimedSample::Speed;
        }
        if (m.hasAccel) {
            // m/s² into g, so 9.80665 reads as 1.
            s.accelX = m.accel[0] / kStandardGravity;
            s.accelY = m.accel[1] / kStandardGravity;
            s.accelZ = m.accel[2] / kStandardGravity;
            s.fields |= TimedSample::Accel;
        }
        // A message with nothing usable adds no sample and is not counted as damaged.
        if (s.fields != 0 && track.add(s))
            ++added;
    }, &cutShort);
    track.damagedSamples += cutShort;
    return added;
}

bool SeiReader::Read(const Mp4File& file, TimedTrack& track)
{
    for (const Mp4Track& t : file.tracks()) {
        // Only the first H.264 track is read, because the loop returns after it whether or not it
        // held telemetry. A track skipped for its length size lets the next one be tried.
        if (t.handler != FourCC("vide") || (t.sampleEntry != FourCC("avc1") && t.sampleEntry != FourCC("avc3")))
            continue;
        // The NAL length size from the decoder configuration after the
        // 78-byte visual sample entry.
        std::size_t lengthSize = 4;
        const std::string_view entry = t.sampleEntryData;
        if (entry.size() > 78) {
            for (const Mp4Child& c : Mp4File::Children(entry.substr(78))) {
                if (c.type == FourCC("avcC") && c.payload.size() > 4)
                    lengthSize = (static_cast<std::uint8_t>(c.payload[4]) & 3) + 1;
            }
        }
        if (lengthSize == 3)
            continue;
        // One read per frame covers its first units (the SEI messages come
        // first and are small); a unit that reaches past it is read on its own.
        std::string window, nal;
        const std::size_t before = track.size();
        for (std::size_t frame = 0; frame < t.samples.size(); ++frame) {
            // The check runs only at frame 90, so a track with fewer frames is always read whole.
            if (frame == kProbeFrames && track.size() == before)
                break;
            const Mp4Sample& sample = t.samples[frame];
            const std::uint64_t end = sample.offset + sample.size;
            std::uint64_t windowAt = sample.offset;
            if (!file.source()->read(windowAt, static_cast<std::size_t>(std::min<std::uint64_t>(sample.size, kWindowBytes)), window))
                continue;
            std::uint64_t at = sample.offset;
            for (int unit = 0; unit < kMaxUnitsBeforeSlice && end - at > lengthSize; ++unit) {
                // The window no longer holds this unit's length prefix and type byte, so it is
                // read again from the unit's start. A short read ends the frame.
                if (at + lengthSize + 1 > windowAt + window.size()) {
                    windowAt = at;
                    if (!file.source()->read(at, static_cast<std::size_t>(std::min<std::uint64_t>(end - at, kWindowBytes)), window)
                        || window.size() < lengthSize + 1)
                        break;
                }
                const std::string_view header = std::string_view(window).substr(static_cast<std::size_t>(at - windowAt));
                std::uint64_t length = 0;
                for (std::size_t i = 0; i < lengthSize; ++i)
                    length = (length << 8) | static_cast<std::uint8_t>(header[i]);
                const int type = header[lengthSize] & 0x1f;
                // A zero length, or one that runs past the frame's end, means the framing is lost,
                // so the rest of the frame is abandoned.
                if (length == 0 || length > end - at - lengthSize)
                    break;
                if (type >= 1 && type <= 5)
                    break;  // the first slice: no SEI follows within this frame
                // SEI units over 64 KiB are stepped over unread. A unit already inside the window
                // is parsed from it; otherwise it gets its own read.
                if (type == kNalSei && length <= kMaxSeiBytes) {
                    if (header.size() >= lengthSize + length)
                        ParseNal(header.substr(lengthSize, static_cast<std::size_t>(length)), sample.seconds, track);
                    else if (file.source()->read(at + lengthSize, static_cast<std::size_t>(length), nal))
                        ParseNal(nal, sample.seconds, track);
                }
                at += lengthSize + length;
            }
        }
        if (track.size() > before) {
            track.source = TelemetrySource::Sei;
            track.sortByTime();
            return true;
        }
        return false;
    }
    return false;
}
