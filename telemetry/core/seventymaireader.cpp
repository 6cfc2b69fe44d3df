/*
 * Decodes the 70mai "GPS " boxes of a recording. Read finds each top-level box, reads its payload
 * within a size bound and hands it to ParseBox. ParseBox walks the fixed-size records, decodes
 * each record's second, hemisphere letters and DDmm.mmm coordinates, and adds one sample for each
 * second with a fix. Refused records add to damagedSamples and refused boxes to skippedBlocks.
 * Once any box was seen, the track is tagged as this source and sorted once after all boxes.
 */
#include "seventymaireader.h"

#include <cmath>

namespace {

// A day of records is about 3 MB; a box claiming more is damage.
constexpr std::uint64_t kMaxBoxBytes = 8u << 20;

std::uint32_t le32(std::string_view b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8)
        | (std::uint32_t(std::uint8_t(b[at + 2])) << 16) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}

// DDmm.mmm x 1000 as degrees; nothing when the minutes are not minutes.
bool degrees(std::uint32_t raw, char hemisphere, double limit, double& out)
{
    // For example raw 4807038 splits into 48 whole degrees and 7.038 minutes, giving 48 + 7.038 /
    // 60 = 48.1173 degrees.
    const std::uint32_t whole = raw / 100000;
    const double minutes = (raw % 100000) / 1000.0;
    // Minutes of 60 or more mean the field is not DDmm.mmm, so ParseBox counts the record as
    // damaged.
    if (minutes >= 60)
        return false;
    out = whole + minutes / 60;
    if (hemisphere == 'S' || hemisphere == 'W')
        out = -out;
    // The limit is 90 for latitude and 180 for longitude, so degrees beyond the globe are refused
    // after the sign is applied.
    return std::fabs(out) <= limit;
}

}  // namespace

int SeventyMaiReader::ParseBox(std::string_view payload, TimedTrack& track)
{
    int kept = 0;
    std::int64_t origin = -1;
    for (std::size_t at = 0; at + kRecordBytes <= payload.size(); at += kRecordBytes) {
        const std::string_view r = payload.substr(at, kRecordBytes);
        // An all-zero record ends the payload; anything after it is not read.
        if (r.find_first_not_of('\0') == std::string_view::npos)
            break;
        const std::int64_t second = le32(r, 8);
        // Seconds of the recording; a writer counting from further away
        // (a clock) is counted from its first record.
        if (origin < 0)
            origin = second > 86400 ? second : 0;
        // A second before the origin, or more than a day after it, is damaged. For example origin
        // 0 accepts 0 to 86400, and an origin of 100000 accepts 100000 to 186400.
        if (second < origin || second - origin > 86400) {
            ++track.damagedSamples;
            continue;
        }
        const char ns = r[16], ew = r[21];
        if (!(ns == 'N' || ns == 'S') || !(ew == 'E' || ew == 'W'))
            continue;  // no fix this second
        TimedSample s;
        s.seconds = static_cast<double>(second - origin);
        if (!degrees(le32(r, 17), ns, 90, s.latitude) || !degrees(le32(r, 22), ew, 180, s.longitude)) {
            ++track.damagedSamples;
            continue;
        }
        // The stored speed is in thousandths of km/h, so 54000 becomes 54 km/h.
        s.speed = le32(r, 12) / 1000.0;
        s.fields = TimedSample::Position | TimedSample::Speed;
        // Once track.add refuses a sample, the rest of this box is abandoned.
        if (!track.add(s))
            break;
        ++kept;
    }
    return kept;
}

bool SeventyMaiReader::Read(const Mp4File& file, TimedTrack& track)
{
    std::string payload;
    bool any = false;
    for (const Mp4Box& box : file.topLevel()) {
        if (box.type != FourCC("GPS "))
            continue;
        any = true;
        // An oversized or unreadable box counts as a skipped block but still marks the file as
        // this source.
        if (box.payloadSize() > kMaxBoxBytes
            || !file.source()->read(box.payloadOffset(), static_cast<std::size_t>(box.payloadSize()), payload)) {
            ++track.skippedBlocks;
            continue;
        }
        ParseBox(payload, track);
    }
    if (any) {
        track.source = TelemetrySource::SeventyMai;
        track.sortByTime();
    }
    return any;
}
