/*
 * Decodes the protocol-buffer telemetry message carried in an SEI payload. SeiTelemetryPayload
 * strips the prefix bytes to reach the message. SeiMessage::Decode then walks its tag/value pairs
 * and keeps the fields it knows, by number and wire type. After the loop it decides whether the
 * position and acceleration are usable.
 */
#include "seimessage.h"

#include <cmath>
#include <cstring>

namespace {

// Base-128 varint, lowest group first, at most ten bytes (shifts 0 to 63). Running off the end
// fails, and so does a tenth byte that still has its continuation bit set. Example: AC 02 gives 44
// + (2 << 7) = 300.
bool varint(std::string_view b, std::size_t& at, std::uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= b.size())
            return false;
        const std::uint8_t byte = static_cast<std::uint8_t>(b[at++]);
        value |= std::uint64_t(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

// Reads little-endian and does no bounds check of its own, so callers confirm the bytes remain
// first. Example: 01 02 gives 0x0201.
std::uint64_t little(std::string_view b, std::size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + static_cast<std::size_t>(i)]);
    return v;
}

double asDouble(std::uint64_t bits)
{
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

float asFloat(std::uint32_t bits)
{
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

bool SeiMessage::Decode(std::string_view b, SeiMessage& out)
{
    out = SeiMessage();
    std::size_t at = 0;
    bool haveLat = false, haveLon = false;
    int accelSeen = 0;
    while (at < b.size()) {
        std::uint64_t tag = 0;
        if (!varint(b, at, tag))
            return false;
        // The low three bits are the wire type and the rest is the field number. Tag 0x25 is field
        // 4 (speed) with wire type 5, a 32-bit float.
        const std::uint64_t field = tag >> 3;
        const int wire = static_cast<int>(tag & 7);
        std::uint64_t v = 0;
        switch (wire) {
        case 0:
            if (!varint(b, at, v))
                return false;
            break;
        case 1:
            if (b.size() - at < 8)
                return false;
            v = little(b, at, 8);
            at += 8;
            break;
        // Length-delimited fields are skipped whole; none is used, and continue also bypasses the
        // field-number check below.
        case 2: {
            std::uint64_t length = 0;
            if (!varint(b, at, length) || length > b.size() - at)
                return false;
            at += static_cast<std::size_t>(length);
            continue;
        }
        case 5:
            if (b.size() - at < 4)
                return false;
            v = little(b, at, 4);
            at += 4;
            break;
        default:
            return false;
        }
        // Field number 0 is not valid in a protocol buffer, so a tag carrying it fails the whole
        // message.
        if (field == 0)
            return false;
        switch (field) {
        case 2:
            // A repeated field overwrites the earlier one; with any wire type but varint, gear
            // reads as 0.
            out.gear = wire == 0 ? static_cast<int>(v & 0xff) : 0;
            break;
        case 4:
            if (wire == 5) {
                out.speedMetresPerSecond = asFloat(static_cast<std::uint32_t>(v));
                out.hasSpeed = std::isfinite(out.speedMetresPerSecond);
            }
            break;
        case 7:
            out.blinkerLeft = wire == 0 && v != 0;
            break;
        case 8:
            out.blinkerRight = wire == 0 && v != 0;
            break;
        case 9:
            out.brake = wire == 0 && v != 0;
            break;
        case 10:
            out.autopilot = wire == 0 ? static_cast<int>(v & 0xff) : 0;
            break;
        case 11:
            if (wire == 1) {
                out.latitude = asDouble(v);
                haveLat = true;
            }
            break;
        case 12:
            if (wire == 1) {
                out.longitude = asDouble(v);
                haveLon = true;
            }
            break;
        case 13:
            if (wire == 1) {
                out.headingDegrees = asDouble(v);
                out.hasHeading = std::isfinite(out.headingDegrees);
            }
            break;
        case 14:
        case 15:
        case 16:
            if (wire == 1) {
                // Fields 14, 15 and 16 fill accel[0..2]. Axes left unset stay 0, which is finite,
                // so one axis alone is enough for hasAccel.
                out.accel[field - 14] = asDouble(v);
                ++accelSeen;
            }
            break;
        default:
            break;
        }
    }
    // A parked car without a fix writes 0/0 (or leaves the fields out).
    out.hasPosition = haveLat && haveLon && std::isfinite(out.latitude) && std::isfinite(out.longitude)
        && std::fabs(out.latitude) <= 90 && std::fabs(out.longitude) <= 180
        && !(out.latitude == 0 && out.longitude == 0);
    out.hasAccel = accelSeen > 0 && std::isfinite(out.accel[0]) && std::isfinite(out.accel[1])
        && std::isfinite(out.accel[2]);
    return true;
}

bool SeiTelemetryPayload(std::string_view payload, std::string_view& message)
{
    std::size_t at = 0;
    // A payload made only of 0x42 bytes fails, as does one with no 0x42 before its 0x69. An empty
    // message after the 0x69 is accepted.
    while (at < payload.size() && static_cast<std::uint8_t>(payload[at]) == 0x42)
        ++at;
    if (at == 0 || at >= payload.size() || static_cast<std::uint8_t>(payload[at]) != 0x69)
        return false;
    message = payload.substr(at + 1);
    return true;
}
