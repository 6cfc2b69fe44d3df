/*
 * Splits an MP4 into the bytes before its top-level moov box, which must be the last box, plus
 * that box's payload and any boxes appended after it. Edits then work on these three strings. save
 * writes them back with a newly built moov header, so children may grow the payload freely.
 */
#include "mp4editor.h"

#include <algorithm>
#include <fstream>
#include <iterator>

std::string Mp4Editor::Be16(std::uint32_t v)
{
    return {static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)};
}

std::string Mp4Editor::Be32(std::uint32_t v)
{
    return Be16(v >> 16) + Be16(v & 0xffff);
}

std::string Mp4Editor::Be64(std::uint64_t v)
{
    return Be32(static_cast<std::uint32_t>(v >> 32)) + Be32(static_cast<std::uint32_t>(v));
}

std::string Mp4Editor::Box(const char* type, const std::string& payload)
{
    // The size counts the 8-byte header: a 4-byte payload gives size 12.
    return Be32(static_cast<std::uint32_t>(payload.size() + 8)) + std::string(type, 4) + payload;
}

std::string Mp4Editor::FullBox(const char* type, std::uint8_t version, std::uint32_t flags, const std::string& payload)
{
    // Version fills the top byte and flags are cut to 24 bits.
    return Box(type, Be32((std::uint32_t(version) << 24) | (flags & 0xffffff)) + payload);
}

bool Mp4Editor::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16)
            | (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
        // Sizes below 8, and boxes running past the file's end, fail the load.
        if (size < 8 || at + size > bytes.size())
            return false;
        if (bytes.compare(at + 4, 4, "moov") == 0) {
            if (at + size != bytes.size())
                return false;  // the movie box must come last
            m_head = bytes.substr(0, at);
            m_movie = bytes.substr(at + 8, size - 8);
            return true;
        }
        at += size;
    }
    return false;
}

bool Mp4Editor::save(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << m_head << Box("moov", m_movie) << m_tail;
    // The stream's state after flush reports whether opening and every write succeeded.
    return static_cast<bool>(out.flush());
}

std::size_t Mp4Editor::appendToMovie(const std::string& box)
{
    const std::size_t at = m_movie.size();
    m_movie += box;
    return at;
}

std::size_t Mp4Editor::insertAfterMovieHeader(const std::string& box)
{
    std::size_t at = 0;
    // The first child's 32-bit size, when it is mvhd, is where that child ends: a 108-byte mvhd
    // gives position 108.
    if (m_movie.size() >= 8 && m_movie.compare(4, 4, "mvhd") == 0)
        at = (std::size_t(std::uint8_t(m_movie[0])) << 24) | (std::size_t(std::uint8_t(m_movie[1])) << 16)
            | (std::size_t(std::uint8_t(m_movie[2])) << 8) | std::uint8_t(m_movie[3]);
    m_movie.insert(std::min(at, m_movie.size()), box);
    // Positions returned earlier beyond this point shift by the inserted box's size.
    return std::min(at, m_movie.size());
}

void Mp4Editor::patchMovie(std::size_t at, const std::string& bytes)
{
    m_movie.replace(at, bytes.size(), bytes);
}

std::uint64_t Mp4Editor::nextTopLevelOffset() const
{
    // 8 is the rebuilt moov header.
    return m_head.size() + 8 + m_movie.size() + m_tail.size();
}

void Mp4Editor::appendTopLevel(const std::string& bytes)
{
    m_tail += bytes;
}

void Mp4Editor::insertBeforeMovie(const std::string& bytes)
{
    // Growing the head moves movieOffset and nextTopLevelOffset by bytes.size(), so earlier
    // results go stale.
    m_head += bytes;
}
