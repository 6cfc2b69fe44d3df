#pragma once
// Little-endian numbers from a byte view, for the layouts of cameras that
// write their records in their processor's order; 0 when the view is too short.

#include <cstdint>
#include <cstring>
#include <string_view>

inline std::uint16_t ReadLe16(std::string_view b, std::size_t at)
{
    if (at > b.size() || b.size() - at < 2)
        return 0;
    return static_cast<std::uint16_t>(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

inline std::uint32_t ReadLe32(std::string_view b, std::size_t at)
{
    if (at > b.size() || b.size() - at < 4)
        return 0;
    return std::uint32_t(ReadLe16(b, at)) | (std::uint32_t(ReadLe16(b, at + 2)) << 16);
}

inline float ReadLeFloat(std::string_view b, std::size_t at)
{
    const std::uint32_t bits = ReadLe32(b, at);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline double ReadLeDouble(std::string_view b, std::size_t at)
{
    if (at > b.size() || b.size() - at < 8)
        return 0;
    const std::uint64_t bits = std::uint64_t(ReadLe32(b, at)) | (std::uint64_t(ReadLe32(b, at + 4)) << 32);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
