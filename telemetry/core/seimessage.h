#pragma once
// The vehicle telemetry message a car's own dashcam puts in each frame's
// H.264 SEI (protocol-buffer encoded): speed, position, heading, linear
// acceleration, gear, brake, blinkers and driver-assistance state.

#include <cstdint>
#include <string_view>

struct SeiMessage {
    bool hasSpeed = false;
    double speedMetresPerSecond = 0;
    bool hasPosition = false;
    double latitude = 0, longitude = 0;
    bool hasHeading = false;
    double headingDegrees = 0;
    bool hasAccel = false;
    double accel[3] = {0, 0, 0};  // m/s², the car's x, y, z
    int gear = 0;                 // 0 park, 1 drive, 2 reverse, 3 neutral
    bool brake = false;
    bool blinkerLeft = false, blinkerRight = false;
    int autopilot = 0;

    // Decodes the message's bytes; false when they are not a well-formed
    // protocol-buffer message (unknown fields are skipped by their wire type).
    static bool Decode(std::string_view bytes, SeiMessage& out);
};

// The message inside an SEI "user data unregistered" payload: a run of 0x42
// bytes, one 0x69, then the message. False for any other payload (encoders
// such as x264 write their own text there).
bool SeiTelemetryPayload(std::string_view payload, std::string_view& message);
