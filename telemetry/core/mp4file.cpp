/*
 * Parses the ISO media box structure of an MP4/MOV file into its top-level boxes and the tracks of
 * its movie box. open walks the top-level headers through the ByteSource and reads the first moov
 * payload whole into m_movie. readMovie and readTrack then decode it from memory: the movie
 * header's creation time and duration, then each track's header, handler, first sample entry and
 * sample tables, turned into sample offsets, sizes and times. Every Mp4Child payload points into
 * m_movie.
 */
#include "mp4file.h"

#include <algorithm>

namespace {

// Seconds from 1904 (the format's epoch) to 1970.
constexpr std::int64_t kSeconds1904To1970 = 2082844800;

// Only the first top-level box is checked against this list.
bool plausibleTopLevel(std::uint32_t type)
{
    for (const std::uint32_t known : {FourCC("ftyp"), FourCC("moov"), FourCC("mdat"), FourCC("free"), FourCC("skip"),
                                      FourCC("wide"), FourCC("uuid"), FourCC("pnot"), FourCC("styp")}) {
        if (type == known)
            return true;
    }
    return false;
}

// Returns the payload of the first child of that type, or an empty view when there is none, so
// chained lookups over missing boxes end in empty views and zero reads.
std::string_view child(std::string_view payload, std::uint32_t type)
{
    for (const Mp4Child& c : Mp4File::Children(payload)) {
        if (c.type == type)
            return c.payload;
    }
    return {};
}

// Payload after a full box's version and flags.
std::string_view fullBoxBody(std::string_view payload)
{
    return payload.size() >= 4 ? payload.substr(4) : std::string_view();
}

}  // namespace

std::uint16_t ReadBe16(std::string_view bytes, std::size_t at)
{
    // Written as a subtraction so that an at near the size's maximum cannot overflow.
    if (at > bytes.size() || bytes.size() - at < 2)
        return 0;
    return static_cast<std::uint16_t>((std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1]));
}

std::uint32_t ReadBe32(std::string_view bytes, std::size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 4)
        return 0;
    return (std::uint32_t(ReadBe16(bytes, at)) << 16) | ReadBe16(bytes, at + 2);
}

std::uint64_t ReadBe64(std::string_view bytes, std::size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 8)
        return 0;
    return (std::uint64_t(ReadBe32(bytes, at)) << 32) | ReadBe32(bytes, at + 4);
}

std::vector<Mp4Child> Mp4File::Children(std::string_view payload)
{
    std::vector<Mp4Child> children;
    std::size_t at = 0;
    while (payload.size() - at >= 8) {
        std::uint64_t size = ReadBe32(payload, at);
        const std::uint32_t type = ReadBe32(payload, at + 4);
        std::size_t header = 8;
        // A size of 1 means a 64-bit size follows the type; 0 means the box runs to the end of the
        // payload.
        if (size == 1) {
            if (payload.size() - at < 16)
                break;
            size = ReadBe64(payload, at + 8);
            header = 16;
        } else if (size == 0) {
            size = payload.size() - at;
        }
        // A size smaller than its own header, or one past the payload, ends the walk; the children
        // found so far are kept.
        if (size < header || size > payload.size() - at)
            break;
        children.push_back({type, payload.substr(at + header, static_cast<std::size_t>(size) - header)});
        at += static_cast<std::size_t>(size);
    }
    return children;
}

bool Mp4File::open(const ByteSource& source)
{
    *this = Mp4File();
    // The reset above drops everything from an earlier open, including views into old movie bytes.
    // The source is kept by pointer and is used again by readTrack and the readers, so it must
    // outlive this object.
    m_source = &source;
    const std::uint64_t end = source.size();
    std::uint64_t at = 0;
    std::string header;
    const Mp4Box* movie = nullptr;
    while (end - at >= 8 && m_topLevel.size() < kMaxTopLevelBoxes) {
        if (!source.read(at, 8, header))
            break;
        Mp4Box box;
        box.offset = at;
        box.type = ReadBe32(header, 4);
        box.size = ReadBe32(header, 0);
        if (box.size == 1) {
            if (end - at < 16 || !source.read(at + 8, 8, header))
                break;
            box.size = ReadBe64(header, 0);
            box.header = 16;
        } else if (box.size == 0) {
            box.size = end - at;
        }
        if (box.size < box.header || box.size > end - at)
            break;
        // An unknown first box means the bytes are not taken as an ISO media file at all; unknown
        // boxes after it are kept.
        if (m_topLevel.empty() && !plausibleTopLevel(box.type))
            return false;
        m_topLevel.push_back(box);
        at += box.size;
    }
    for (const Mp4Box& box : m_topLevel) {
        if (box.type == FourCC("moov")) {
            movie = &box;
            break;
        }
    }
    if (!movie || movie->payloadSize() > kMaxMovieBox || !source.read(movie->payloadOffset(), movie->payloadSize(), m_movie))
        return false;
    // The children's views point into m_movie, which is not changed again until the next open.
    readMovie(m_movie);
    return true;
}

void Mp4File::readMovie(std::string_view movie)
{
    m_movieChildren = Children(movie);
    for (const Mp4Child& c : m_movieChildren) {
        if (c.type == FourCC("mvhd")) {
            const std::string_view body = fullBoxBody(c.payload);
            // Version 1 widens creation, modification and duration to 64 bits. This moves the
            // timescale from offset 8 to 16 and the duration from 12 to 20.
            const bool wide = !c.payload.empty() && c.payload[0] == 1;
            const std::uint64_t created = wide ? ReadBe64(body, 0) : ReadBe32(body, 0);
            const std::uint32_t timescale = ReadBe32(body, wide ? 16 : 8);
            const std::uint64_t duration = wide ? ReadBe64(body, 20) : ReadBe32(body, 12);
            // Zero means unset, and the bound keeps the multiplication by 1000 within int64. A
            // value of 2082844800 gives 0, the start of 1970.
            if (created != 0 && created <= std::uint64_t(INT64_MAX / 1000))
                m_creationUtcMs = (static_cast<std::int64_t>(created) - kSeconds1904To1970) * 1000;
            if (timescale != 0)
                m_durationSeconds = static_cast<double>(duration) / timescale;
        } else if (c.type == FourCC("trak")) {
            readTrack(c.payload);
        }
    }
}

void Mp4File::readTrack(std::string_view trak)
{
    Mp4Track track;
    const std::string_view mdia = child(trak, FourCC("mdia"));
    const std::string_view mdhd = child(mdia, FourCC("mdhd"));
    const bool wide = !mdhd.empty() && mdhd[0] == 1;
    track.timescale = ReadBe32(fullBoxBody(mdhd), wide ? 16 : 8);
    const std::uint64_t duration = wide ? ReadBe64(fullBoxBody(mdhd), 20) : ReadBe32(fullBoxBody(mdhd), 12);
    if (track.timescale != 0)
        track.durationSeconds = static_cast<double>(duration) / track.timescale;
    // The handler type follows four pre-defined bytes in the hdlr body.
    track.handler = ReadBe32(fullBoxBody(child(mdia, FourCC("hdlr"))), 4);
    const std::string_view stbl = child(child(mdia, FourCC("minf")), FourCC("stbl"));

    const std::string_view stsd = fullBoxBody(child(stbl, FourCC("stsd")));
    if (ReadBe32(stsd, 0) >= 1) {
        // Skips the entry count; only the first description is kept.
        const std::vector<Mp4Child> entries = Children(stsd.substr(std::min<std::size_t>(4, stsd.size())));
        if (!entries.empty()) {
            track.sampleEntry = entries.front().type;
            track.sampleEntryData = std::string(entries.front().payload);
        }
    }

    // Sizes: one for all, or one each. A count is believed only as far as the
    // table holds entries, and never beyond the bound.
    const std::string_view stsz = fullBoxBody(child(stbl, FourCC("stsz")));
    const std::uint32_t fixedSize = ReadBe32(stsz, 0);
    std::size_t count = std::min<std::size_t>(ReadBe32(stsz, 4), kMaxSamplesPerTrack);
    // For a claimed 50 sizes in a table of ten entries, count becomes 10. A fixed size has no
    // table, so only the bound applies.
    if (fixedSize == 0)
        count = std::min(count, stsz.size() >= 8 ? (stsz.size() - 8) / 4 : 0);
    if (count == 0) {
        // A track without samples is still listed, so the tracks stay in file order.
        m_tracks.push_back(std::move(track));
        return;
    }
    auto sizeOf = [&](std::size_t i) { return fixedSize != 0 ? fixedSize : ReadBe32(stsz, 8 + 4 * i); };

    // Offsets: chunks from stco/co64, samples per chunk from stsc. A sample
    // that does not lie inside the file ends the table: whatever a damaged
    // table claims, no more samples are kept than the file can hold.
    std::string_view chunks = fullBoxBody(child(stbl, FourCC("stco")));
    bool chunks64 = false;
    if (chunks.empty()) {
        chunks = fullBoxBody(child(stbl, FourCC("co64")));
        chunks64 = true;
    }
    const std::size_t chunkWidth = chunks64 ? 8 : 4;
    const std::size_t chunkCount =
        std::min<std::size_t>(ReadBe32(chunks, 0), chunks.size() >= 4 ? (chunks.size() - 4) / chunkWidth : 0);
    const std::string_view stsc = fullBoxBody(child(stbl, FourCC("stsc")));
    const std::size_t runs = std::min<std::size_t>(ReadBe32(stsc, 0), stsc.size() >= 4 ? (stsc.size() - 4) / 12 : 0);
    const std::uint64_t fileSize = m_source->size();
    std::size_t sample = 0;
    bool inside = true;
    for (std::size_t run = 0; run < runs && sample < count && inside; ++run) {
        const std::size_t first = ReadBe32(stsc, 4 + 12 * run);
        const std::size_t perChunk = ReadBe32(stsc, 8 + 12 * run);
        // Each stsc run covers chunks from its first chunk up to the next run's first, and the
        // last run goes to the final chunk. Chunks are numbered from 1: runs (1, 2) and (3, 1)
        // over four chunks give 2+2+1+1 = 6 samples.
        const std::size_t next = run + 1 < runs ? ReadBe32(stsc, 4 + 12 * (run + 1)) : chunkCount + 1;
        // A run naming chunk 0, or no samples per chunk, is passed over.
        if (first == 0 || perChunk == 0)
            continue;
        for (std::size_t chunk = first; chunk < next && chunk <= chunkCount && sample < count && inside; ++chunk) {
            std::uint64_t offset = chunks64 ? ReadBe64(chunks, 4 + 8 * (chunk - 1)) : ReadBe32(chunks, 4 + 4 * (chunk - 1));
            for (std::size_t k = 0; k < perChunk && sample < count; ++k, ++sample) {
                const std::uint32_t size = sizeOf(sample);
                // Compared as size > fileSize - offset so the sum cannot overflow. The first
                // sample outside the file ends all the runs.
                if (offset > fileSize || size > fileSize - offset) {
                    inside = false;
                    break;
                }
                track.samples.push_back({offset, size, 0.0, 0.0});
                // A chunk's samples lie back to back from its offset.
                offset += size;
            }
        }
    }

    // Times from stts.
    const std::string_view stts = fullBoxBody(child(stbl, FourCC("stts")));
    const std::size_t entries = std::min<std::size_t>(ReadBe32(stts, 0), stts.size() >= 4 ? (stts.size() - 4) / 8 : 0);
    std::uint64_t clock = 0;
    std::size_t at = 0;
    const double scale = track.timescale != 0 ? 1.0 / track.timescale : 0.0;
    for (std::size_t e = 0; e < entries && at < track.samples.size(); ++e) {
        const std::uint32_t n = ReadBe32(stts, 4 + 8 * e);
        const std::uint32_t delta = ReadBe32(stts, 8 + 8 * e);
        // Each stts entry gives n samples lasting delta ticks. With timescale 1000 and an entry
        // (3, 33), the times are 0, 0.033 and 0.066 s, each lasting 0.033 s.
        for (std::uint32_t k = 0; k < n && at < track.samples.size(); ++k, ++at) {
            track.samples[at].seconds = static_cast<double>(clock) * scale;
            track.samples[at].duration = delta * scale;
            clock += delta;
        }
    }
    // Samples past the table all take the final clock, with duration 0.
    for (; at < track.samples.size(); ++at)
        track.samples[at].seconds = static_cast<double>(clock) * scale;
    m_tracks.push_back(std::move(track));
}
