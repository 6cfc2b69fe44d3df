/*
 * Cuts another camera's share of a span into its own file in the staging folder, either from one
 * recording (CutChannelClip) or joined from several (CutJoinedChannelClip), with ClipCutter doing
 * the scans, cuts and joins. The span arrives on the front's clock and is moved by the camera's
 * offset onto its own time line, held to what it recorded. Each path scans, cuts under the staging
 * name and seals it, then scans the sealed file again to check that it holds video reaching the
 * part's end. A failure discards the staged file and leaves a one-sentence note instead of failing
 * the export; a cancel returns with cancelled set and no note.
 */
#include "channelclip.h"

#include "clipcutter.h"
#include "clipreport.h"
#include "filebytes.h"
#include "stagingfolder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Less of the span than this is nothing worth a file (as the shortest span asked for).
constexpr double kMinimumPart = 0.1;
// How far a clip's video may end short of its part's end: the last frame's own length.
constexpr double kEndTolerance = 0.1;

std::string seconds(double value) { return FormatSeconds(value).toStdString(); }

// Trailing dots and spaces are trimmed before one full stop is added, so "ends at 3 s. " becomes
// "ends at 3 s.".
std::string sentence(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text + ".";
}

}  // namespace

QByteArray ChannelClipName(const QByteArray& clipName, const ClipExportChannel& channel)
{
    QByteArray word;
    // Only letters, digits and hyphens survive, lowercased: "Rear Cam" gives "rearcam"; with none
    // left the word is "camera".
    for (const char c : channel.word) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-')
            word += char(std::tolower(u));
    }
    if (word.isEmpty())
        word = "camera";
    const QByteArray file = filebytes::FileName(QByteArray::fromStdString(channel.recording));
    const qsizetype dot = file.lastIndexOf('.');
    // The extension comes from the recording's file name: clip "trip", word "rear" and "REC01.MP4"
    // give "trip-rear.MP4"; a name without a dot gives no extension.
    return clipName + "-" + word + (dot >= 0 ? file.mid(dot) : QByteArray());
}

ChannelClipResult CutChannelClip(const ClipExportChannel& channel, double from, double to, const QByteArray& name,
                                 StagingFolder& staging, const std::function<bool(double)>& progress)
{
    ChannelClipResult result;
    const std::string who = "The " + (channel.word.empty() ? std::string("other") : channel.word) + " camera";
    const std::string source = filebytes::Absolute(QByteArray::fromStdString(channel.recording)).toStdString();
    // Captures result by reference, so the note stays on result; it returns a copy.
    const auto leftOut = [&](const std::string& why) {
        staging.Discard(name);
        result.written = false;
        result.note = sentence(who + "'s clip is left out: " + why);
        return result;
    };
    if (!ClipCutter::SupportsContainer(source))
        return leftOut("its recording is no .asf, .mp4, .mov, .mkv or .ts file");
    std::string why;
    bool cancelled = false;
    // Every scan answers to the cancel: a signal must not wait for another camera's file.
    const auto scanProgress = [&](double) {
        // The scan's own fraction is ignored and progress is asked with 0; once it refuses,
        // cancelled stays set.
        cancelled = cancelled || (progress && !progress(0));
        return !cancelled;
    };
    // A scan of 0 to 0 only learns whether there is video and how long the recording is.
    const auto probe = ClipCutter::Scan(source, 0, 0, scanProgress, &why);
    if (cancelled) {
        result.cancelled = true;
        return result;
    }
    if (!probe || !probe->hasVideo || probe->durationSeconds <= 0)
        return leftOut(probe ? std::string("its recording holds no video it can read") : why);
    result.duration = probe->durationSeconds;

    // The span on the camera's own time line, held to what it recorded.
    const double offset = channel.offsetSeconds;
    // Example: the span 10–20 s with offset 2 becomes 8–18 s; in a 15 s recording it is held to
    // 8–15 s, so result.from is 10 and result.to is 17.
    double partFrom = std::max(0.0, from - offset);
    double partTo = std::min(probe->durationSeconds, to - offset);
    if (partTo - partFrom < kMinimumPart) {
        // leftOut's copy is dropped here so that nothingRecorded can be set on the result it
        // already filled.
        leftOut("it recorded nothing between " + seconds(from) + " and " + seconds(to) + " s");
        result.nothingRecorded = true;
        return result;
    }
    const auto scan = ClipCutter::Scan(source, partFrom, partTo, scanProgress, &why);
    if (cancelled) {
        result.cancelled = true;
        return result;
    }
    if (!scan)
        return leftOut(why);
    // A recording cut short holds less video than its header says.
    if (scan->endOfData && scan->videoEndSeconds < partTo - kEndTolerance) {
        // Rounded down to a tenth: video ending at 14.37 s gives a part ending at 14.3 s.
        partTo = std::floor(scan->videoEndSeconds * 10) / 10;
        if (partTo - partFrom < kMinimumPart)
            return leftOut("its video ends at " + seconds(scan->videoEndSeconds) + " s of its own recording");
    }
    result.from = partFrom + offset;
    result.to = partTo + offset;
    // The key frame at or before partFrom, where the cut actually begins.
    result.cutStart = scan->keyFrameSeconds;
    // Cut gets the same cancelled flag, so a cancel inside the cut is told apart from a failure.
    if (!ClipCutter::Cut(source, *scan, partTo, staging.FilePath(name).toStdString(), progress, &why, &cancelled)) {
        if (cancelled) {
            staging.Discard(name);
            result.cancelled = true;
            return result;
        }
        return leftOut(why);
    }
    if (!staging.Seal(name, &why))
        return leftOut(why);
    // The whole sealed file is scanned, from 0 to 1e9 s, with no progress.
    const auto clip = ClipCutter::Scan(staging.FilePath(name).toStdString(), 0, 1e9, {}, &why);
    if (!clip || clip->videoFrames == 0)
        return leftOut("its cut holds no video");
    // The clip's end is counted from its key frame, so adding cutStart compares it on the
    // recording's time line.
    if (result.cutStart + clip->videoEndSeconds < partTo - kEndTolerance)
        return leftOut("its cut ends short of its part of the span");
    result.written = true;
    // A note only when more than 0.05 s is missing at either end of the span.
    if (result.from > from + 0.05 || result.to < to - 0.05)
        result.note = sentence(who + " recorded only " + seconds(result.from) + "\u2013" + seconds(result.to)
                               + " s of the span " + seconds(from) + "\u2013" + seconds(to)
                               + " s (the front's clock); its clip holds that part");
    // As for the front: a clip starts at the key frame at or before its part, and says how early.
    if (result.cutStart < partFrom - 0.0005) {
        char early[160];
        std::snprintf(early, sizeof early, "%s's video starts %.2f s early, at its key frame at %.2f s of its own recording.",
                      who.c_str(), partFrom - result.cutStart, result.cutStart);
        result.note += (result.note.empty() ? "" : " ") + std::string(early);
    }
    return result;
}

ChannelClipResult CutJoinedChannelClip(const std::vector<ChannelPiece>& pieces, const QByteArray& name,
                                       StagingFolder& staging, const std::function<bool(double)>& progress)
{
    ChannelClipResult result;
    // Nothing to join: the default result, not written and with no note.
    if (pieces.empty() || !pieces.front().channel)
        return result;
    const ClipExportChannel& first = *pieces.front().channel;
    const std::string who = "The " + (first.word.empty() ? std::string("other") : first.word) + " camera";
    const auto notJoined = [&](const std::string& why) {
        staging.Discard(name);
        result.written = false;
        result.note = sentence(who + "'s recordings are not joined: " + why);
        return result;
    };
    std::vector<ClipCutter::Part> parts;
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const ChannelPiece& piece = pieces[i];
        if (!piece.channel)
            return notJoined("one recording of the span has no such camera");
        const std::string source = filebytes::Absolute(QByteArray::fromStdString(piece.channel->recording)).toStdString();
        if (!ClipCutter::SupportsContainer(source))
            return notJoined("one of its recordings is no .asf, .mp4, .mov, .mkv or .ts file");
        std::string why;
        const auto probe = ClipCutter::Scan(source, 0, 0, {}, &why);
        if (!probe || !probe->hasVideo || probe->durationSeconds <= 0)
            return notJoined(probe ? std::string("one of its recordings holds no video it can read") : why);
        // Its share of this recording: the front's moved by its offset, from its own start where a
        // share came before and to its own end where one follows, so its frames run on.
        const bool firstPiece = i == 0;
        const bool lastPiece = i + 1 == pieces.size();
        const double offset = piece.channel->offsetSeconds;
        // Only the first piece starts inside its recording; later ones start at 0 so frames run on
        // from the recording before.
        const double from = firstPiece ? std::max(0.0, piece.from - offset) : 0.0;
        // Pieces before the last run to the recording's end (1e9 s stands for no limit); the last
        // is held to the recorded duration.
        const double to = lastPiece ? std::min(probe->durationSeconds, piece.to - offset) : 1e9;
        // Any share the front's clip takes is taken here too (a tenth of a second into the last
        // recording included), so that both cameras hold the same moments.
        if (to <= from)
            return notJoined("it recorded nothing of the span in one of them");
        const auto scan = ClipCutter::Scan(source, from, to, {}, &why);
        if (!scan)
            return notJoined(why);
        // Held to where the scanned video really ends.
        const double end = std::min(to, scan->videoEndSeconds);
        if (end <= scan->keyFrameSeconds)
            return notJoined("it recorded nothing of the span in one of them");
        if (firstPiece) {
            // Placed on the span's clock as the piece's start plus the camera's own seconds plus
            // its offset.
            result.from = piece.start + from + offset;
            result.cutStart = scan->keyFrameSeconds;
            result.duration = probe->durationSeconds;
        }
        if (lastPiece)
            result.to = piece.start + end + offset;
        parts.push_back({source, *scan, end});
        sources.push_back(source);
    }
    // Checked only after every recording has scanned, with all their sources together.
    if (const std::string why = ClipCutter::WhyNotJoinable(sources); !why.empty())
        return notJoined(why);
    std::string why;
    bool cancelled = false;
    if (!ClipCutter::Join(parts, staging.FilePath(name).toStdString(), progress, &why, &cancelled)) {
        if (cancelled) {
            staging.Discard(name);
            result.cancelled = true;
            return result;
        }
        return notJoined(why);
    }
    if (!staging.Seal(name, &why))
        return notJoined(why);
    double length = 0;
    // Expected length: each part from its key frame to its end, which the joined file must reach
    // within kEndTolerance.
    for (const ClipCutter::Part& part : parts)
        length += part.toSeconds - part.scan.keyFrameSeconds;
    const auto clip = ClipCutter::Scan(staging.FilePath(name).toStdString(), 0, 1e9, {}, &why);
    if (!clip || clip->videoFrames == 0)
        return notJoined("its cut holds no video");
    if (clip->videoEndSeconds < length - kEndTolerance)
        return notJoined("its cut ends short of its part of the span");
    result.written = true;
    const ChannelPiece& front = pieces.front();
    const ChannelPiece& back = pieces.back();
    // The span runs from the first piece's start to the last piece's end, on the front's clock.
    const double spanFrom = front.start + front.from;
    const double spanTo = back.start + back.to;
    if (result.from > spanFrom + 0.05 || result.to < spanTo - 0.05)
        result.note = sentence(who + " recorded only " + seconds(result.from) + "\u2013" + seconds(result.to)
                               + " s of the span " + seconds(spanFrom) + "\u2013" + seconds(spanTo)
                               + " s (the front's clock); its clip holds that part");
    return result;
}
