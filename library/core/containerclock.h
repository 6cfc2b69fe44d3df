#pragma once
// When a camera says a recording began and how long it lasts, from the
// recording's container headers alone: an MP4 or QuickTime file's movie
// header ("moov" / "mvhd"), an ASF file's File Properties object, a Matroska
// segment's Info, an MPEG-TS stream's first and last time stamps. The channels
// of one capture are put on one clock with the start, and the recordings of a
// drive laid end to end with both. Reads a few kilobytes of each file, never
// its pictures; any thread.
#include <QString>

#include <optional>

class QIODevice;

struct ContainerTimes {
    // Seconds since 1970 as the camera wrote them (UTC, or the camera's own
    // clock where it keeps no other); nothing where the container keeps no
    // creation time (MPEG-TS) or the camera left it at 0.
    std::optional<qint64> creationSeconds;
    // How long the recording plays; nothing where the header does not say
    // (an ASF written as a broadcast, a Matroska file without a Duration) or
    // the file is damaged. An MPEG-TS stream's is from its first picture's
    // time stamp to its last one's, and one frame period on.
    std::optional<double> durationSeconds;
    // The file holds nothing a player could show: it is empty, its header is
    // missing or cut off (a recording whose camera lost power before writing
    // it), or it holds the header and no media after it.
    bool damaged = false;
};

// Both, by the file's content (not its name). Only a regular file is read.
ContainerTimes ReadContainerTimes(const QString& path);
// The same read from an open device, from its start.
ContainerTimes ReadContainerTimes(QIODevice& device);

// The creation time alone, for an MP4 or QuickTime file: nothing for a file
// without a movie header (the camera's ASF, Matroska, MPEG-TS), a damaged
// one, or one whose camera leaves the time at 0.
std::optional<qint64> ContainerCreationSeconds(const QString& path);
std::optional<qint64> ContainerCreationSeconds(QIODevice& device);
