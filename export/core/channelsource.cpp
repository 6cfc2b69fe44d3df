/*
 * Checks one camera's listed file step by step and stops at the first failure, which returns
 * through leftOut with an empty path and a one-sentence note. lstat comes first so a link is seen
 * as a link; its target is used only when it lies inside the card folder of either the listed path
 * or the front recording. The result's path is the resolved file; linkedFrom and a second note are
 * set only when a link led there.
 */
#include "channelsource.h"

#include "bytesource.h"
#include "carddestination.h"
#include "clipcutter.h"
#include "filebytes.h"
#include "mp4file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Containers that keep their index in a movie box.
bool hasMovieBox(const QByteArray& path)
{
    const QByteArray lower = path.toLower();
    return lower.endsWith(".mp4") || lower.endsWith(".mov");
}

}  // namespace

ChannelSource CheckChannelSource(const ClipExportChannel& channel, const QByteArray& frontRecording)
{
    ChannelSource source;
    // An empty word gives "The other camera".
    const std::string who = "The " + (channel.word.empty() ? std::string("other") : channel.word) + " camera";
    const QByteArray listed = filebytes::Absolute(QByteArray::fromStdString(channel.recording));
    const std::string name = filebytes::FileName(listed).toStdString();
    // Returns a copy of source, so a linkedFrom set before a later failure stays in the result.
    const auto leftOut = [&](const std::string& why) {
        source.path.clear();
        source.note = who + "'s clip is left out: its file " + name + " " + why + ".";
        return source;
    };

    struct stat st {};
    if (::lstat(listed.constData(), &st) != 0)
        return leftOut("cannot be found (" + filebytes::Reason(errno) + ")");
    QByteArray real = listed;
    if (S_ISLNK(st.st_mode)) {
        real = ResolvedPath(listed);
        const bool onCard = IsInsideFolder(real, CardFolderOf(listed)) || IsInsideFolder(real, CardFolderOf(frontRecording));
        if (!onCard)
            return leftOut("is a link out of the card, to " + real.toStdString() + ", which is not followed");
        source.linkedFrom = name;
    }
    // stat follows the resolved path, so st describes the target's type, not the link's.
    if (::stat(real.constData(), &st) != 0)
        return leftOut("cannot be found (" + filebytes::Reason(errno) + ")");
    // Opened without blocking: a FIFO's open would wait for a writer that never comes.
    const int fd = ::open(real.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return leftOut("cannot be read (" + filebytes::Reason(errno) + ")");
    // fstat on the open descriptor tests the file actually opened, not the name again.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular)
        return leftOut("is no regular file");
    if (!ClipCutter::SupportsContainer(real.toStdString()))
        return leftOut("is no .asf, .mp4, .mov, .mkv or .ts recording");
    // Only .mp4 and .mov names are parsed; the other supported containers pass on their name
    // alone.
    if (hasMovieBox(real)) {
        FileByteSource bytes;
        Mp4File file;
        if (!bytes.open(real.constData()) || !file.open(bytes))
            return leftOut("holds no movie box (moov), as a recording cut short");
    }
    source.path = real.toStdString();
    if (!source.linkedFrom.empty())
        source.note = who + "'s file " + name + " is a link; its clip is cut from " + source.path + ".";
    return source;
}
