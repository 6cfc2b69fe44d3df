#pragma once
// When a camera says a recording began, from the recording itself: the
// creation time an MP4 or QuickTime file's movie header ("moov" / "mvhd")
// holds. The channels of one capture are put on one clock with it. Reads only
// the boxes' headers and that one field; any thread.
#include <QString>

#include <optional>

class QIODevice;

// Seconds since 1970 as the camera wrote them (UTC, or the camera's own clock
// where it keeps no other); nothing for a file without a movie header (the
// camera's ASF, Matroska, MPEG-TS), a damaged one, or one whose camera leaves
// the time at 0.
std::optional<qint64> ContainerCreationSeconds(const QString& path);
// The same read from an open device, from its start.
std::optional<qint64> ContainerCreationSeconds(QIODevice& device);
