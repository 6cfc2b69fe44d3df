#pragma once
// The structure of an MP4/MOV recording as the telemetry readers need it: the
// top-level boxes, the movie box with its tracks (handler, sample entry,
// clock, where each sample lies and when it plays) and the movie's creation
// time. Reads the box headers and the movie box only, never the media data;
// every size is checked against its parent and the file, so a damaged file
// yields fewer boxes, not a read past the end.

#include "bytesource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A four-character code as a big-endian number: FourCC("moov").
constexpr std::uint32_t FourCC(const char (&text)[5])
{
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16)
        | (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

struct Mp4Box {
    std::uint32_t type = 0;
    std::uint64_t offset = 0;  // of the box's first byte (its size field)
    std::uint64_t size = 0;    // the whole box, header included
    std::uint32_t header = 8;  // 8, or 16 with a 64-bit size
    std::uint64_t payloadOffset() const { return offset + header; }
    std::uint64_t payloadSize() const { return size - header; }
};

// A child box inside a payload held in memory.
struct Mp4Child {
    std::uint32_t type = 0;
    std::string_view payload;
};

struct Mp4Sample {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    double seconds = 0;   // decode time from the track's start
    double duration = 0;  // seconds
};

struct Mp4Track {
    std::uint32_t handler = 0;      // "vide", "soun", "meta", "text", "sbtl", ...
    std::uint32_t sampleEntry = 0;  // first sample description's format: "avc1", "gpmd", "tx3g", ...
    std::string sampleEntryData;    // that description's bytes after its 8-byte header
    std::uint32_t timescale = 0;
    double durationSeconds = 0;
    std::vector<Mp4Sample> samples;

    // A subtitle or text track ("text" in QuickTime, "sbtl" in MP4), where
    // cameras put their readings as text or as binary samples.
    bool hasTextHandler() const { return handler == FourCC("text") || handler == FourCC("sbtl"); }
    // Such a track whose samples are timed text (tx3g or QuickTime text).
    bool carriesTimedText() const
    {
        return hasTextHandler() && (sampleEntry == FourCC("tx3g") || sampleEntry == FourCC("text"));
    }
};

class Mp4File {
public:
    // Limits that hold whatever a file claims: the movie box is read whole,
    // the sample tables are bounded.
    static constexpr std::uint64_t kMaxMovieBox = 64u << 20;
    static constexpr std::size_t kMaxTopLevelBoxes = 100000;
    // Ten hours at 30 frames a second; recordings are minutes long.
    static constexpr std::size_t kMaxSamplesPerTrack = 1100000;

    // Walks the top level of source and reads its movie box. False when the
    // bytes do not start like an ISO media file (no box of a known type among
    // the first ones) or hold no movie box.
    bool open(const ByteSource& source);

    const ByteSource* source() const { return m_source; }
    const std::vector<Mp4Box>& topLevel() const { return m_topLevel; }
    const std::vector<Mp4Track>& tracks() const { return m_tracks; }
    // The movie box's own children ("gps ", "udta", ...), payloads in memory.
    const std::vector<Mp4Child>& movieChildren() const { return m_movieChildren; }

    // The movie's creation time as milliseconds since 1970 (UTC by the
    // format's definition), 0 when the file leaves it unset.
    std::int64_t creationUtcMs() const { return m_creationUtcMs; }
    double durationSeconds() const { return m_durationSeconds; }

    // The children of a payload; stops at the first size that does not fit.
    static std::vector<Mp4Child> Children(std::string_view payload);

private:
    void readMovie(std::string_view movie);
    void readTrack(std::string_view trak);

    const ByteSource* m_source = nullptr;
    std::vector<Mp4Box> m_topLevel;
    std::string m_movie;
    std::vector<Mp4Child> m_movieChildren;
    std::vector<Mp4Track> m_tracks;
    std::int64_t m_creationUtcMs = 0;
    double m_durationSeconds = 0;
};

// Big-endian numbers from a byte view; 0 when the view is too short.
std::uint16_t ReadBe16(std::string_view bytes, std::size_t at);
std::uint32_t ReadBe32(std::string_view bytes, std::size_t at);
std::uint64_t ReadBe64(std::string_view bytes, std::size_t at);
