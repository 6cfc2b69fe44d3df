/*
 * Reads RMC sentences from binary subtitle samples. Read walks every text-handler track, reads
 * each sample within a size bound, and passes those starting 0x01 0x20 to ParseSample. ParseSample
 * cuts each RMC sentence out of the bytes and gives the k-th of n sentences the time seconds +
 * duration·k/n. It runs each sentence through its own NmeaTrackBuilder, then copies that builder's
 * samples and damage count into track.
 */
#include "subtitlermcreader.h"

#include "nmeatrackbuilder.h"

#include <vector>

namespace {

constexpr std::uint32_t kMaxSampleBytes = 1u << 16;

bool talkerRmc(std::string_view b, std::size_t dollar)
{
    // Matches '$', any two-letter talker, then "RMC,", as in $GPRMC or $GNRMC; the length test
    // keeps substr inside the bytes.
    return b.size() - dollar >= 7 && b.substr(dollar + 3, 4) == "RMC,";
}

}  // namespace

int SubtitleRmcReader::ParseSample(std::string_view b, double seconds, double duration, TimedTrack& track)
{
    std::vector<std::string_view> sentences;
    for (std::size_t at = b.find('$'); at != std::string_view::npos; at = b.find('$', at + 1)) {
        if (!talkerRmc(b, at))
            continue;
        // A sentence ends at its line break, or where binary fields resume.
        std::size_t end = at;
        // Runs while bytes are printable ASCII and stops at the next '$'. Bytes of 0x80 and above
        // are negative as char, so they end the sentence too.
        while (end < b.size() && b[end] >= 0x20 && b[end] < 0x7f && (end == at || b[end] != '$'))
            ++end;
        sentences.push_back(b.substr(at, end - at));
    }
    int added = 0;
    for (std::size_t k = 0; k < sentences.size(); ++k) {
        // For example three sentences in a 1 s sample starting at 10 s get 10, 10.333 and 10.667
        // s.
        const double t = seconds + duration * static_cast<double>(k) / static_cast<double>(sentences.size());
        NmeaTrackBuilder builder;
        builder.addLine(sentences[k], t);
        TimedTrack one;
        builder.finish(one);
        track.damagedSamples += one.damagedSamples;
        for (const TimedSample& s : one.samples())
            added += track.add(s) ? 1 : 0;
    }
    return added;
}

bool SubtitleRmcReader::Read(const Mp4File& file, TimedTrack& track)
{
    std::string bytes;
    bool any = false;
    for (const Mp4Track& t : file.tracks()) {
        if (!t.hasTextHandler())
            continue;
        for (const Mp4Sample& sample : t.samples) {
            if (sample.size < 2 || sample.size > kMaxSampleBytes || !file.source()->read(sample.offset, sample.size, bytes))
                continue;
            // Until some sample in the file has matched, a readable sample of another layout
            // abandons this track. After a match, such a sample is only skipped.
            if (bytes[0] != '\x01' || bytes[1] != '\x20') {
                if (!any)
                    break;  // another track's layout
                continue;
            }
            // A matching sample that adds no sample counts as a skipped block.
            if (ParseSample(bytes, sample.seconds, sample.duration, track) > 0)
                any = true;
            else
                ++track.skippedBlocks;
        }
    }
    if (any) {
        track.source = TelemetrySource::Nextbase;
        track.sortByTime();
    }
    return any;
}
