#pragma once
// Adds boxes to an ffmpeg-made MP4 whose movie box comes last (ffmpeg's
// default): children at the movie box's end and new top-level boxes after
// it, so the media data and its offsets stay where they are. Boxes are built
// in memory; the recordings are a few hundred kilobytes.

#include <cstdint>
#include <string>

class Mp4Editor {
public:
    // Big-endian bytes and boxes.
    static std::string Be16(std::uint32_t v);
    static std::string Be32(std::uint32_t v);
    static std::string Be64(std::uint64_t v);
    static std::string Box(const char* type, const std::string& payload);
    // A full box: version and flags, then the payload.
    static std::string FullBox(const char* type, std::uint8_t version, std::uint32_t flags, const std::string& payload);

    bool load(const std::string& path);
    bool save(const std::string& path) const;

    // Appends a child to the movie box; its position in the movie's payload.
    std::size_t appendToMovie(const std::string& box);
    // Puts a child right after the movie header, where cameras write their
    // own boxes (some readers look for them before the tracks); its position.
    std::size_t insertAfterMovieHeader(const std::string& box);
    // Overwrites bytes of the movie's payload (a child's placeholder offsets).
    void patchMovie(std::size_t at, const std::string& bytes);
    // The file offset the next top-level box will have.
    std::uint64_t nextTopLevelOffset() const;
    void appendTopLevel(const std::string& bytes);
    // A top-level box right before the movie box, after the media data (the
    // media data's offsets stay), where some cameras write their telemetry.
    void insertBeforeMovie(const std::string& bytes);
    // The movie box's payload and the file bytes before it.
    const std::string& movie() const { return m_movie; }
    std::uint64_t movieOffset() const { return m_head.size(); }

private:
    std::string m_head;   // up to the movie box
    std::string m_movie;  // its payload
    std::string m_tail;   // added after it
};
