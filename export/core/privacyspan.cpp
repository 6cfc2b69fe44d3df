/*
 * Turns an export request's span into the recording parts a privacy scan covers. It probes the
 * request's recording and then its following recordings one at a time, until the time line reaches
 * the span's end. It then cuts the span into one piece per recording. Each part lists the piece's
 * recording at offset 0 first, then one camera for each of the request's channels.
 */
#include "privacyspan.h"

#include "clipcutter.h"
#include "spantimeline.h"

#include <algorithm>
#include <cmath>

namespace {
// A span's end past the last recording by no more than this is the recording's end (typed seconds).
constexpr double kEndSlack = 0.05;
}  // namespace

std::optional<std::vector<PrivacyScanPart>> PrivacySpanParts(const ClipExportRequest& request, std::string* error)
{
    const auto fail = [&](const std::string& why) -> std::optional<std::vector<PrivacyScanPart>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!request.from || !request.to || !std::isfinite(*request.from) || !std::isfinite(*request.to)
        || *request.from < 0 || !(*request.to > *request.from))
        return fail("The span to scan is empty.");
    SpanTimeLine line;
    std::vector<const std::string*> recordings;
    // Stops once the line reaches the span's end within the slack, or when there is no following
    // recording left. With two following recordings, at most three are probed.
    while (*request.to > line.End() + kEndSlack && line.Count() <= int(request.following.size())) {
        const std::string& path =
            line.Count() == 0 ? request.recording : request.following[std::size_t(line.Count() - 1)].recording;
        std::string why;
        const auto probe = ClipCutter::Probe(path, &why);
        if (!probe || !probe->hasVideo || probe->durationSeconds <= 0)
            return fail(why.empty() ? "The recording " + path + " holds no video whose duration can be read." : why);
        line.Append(probe->durationSeconds);
        recordings.push_back(&path);
    }
    std::vector<PrivacyScanPart> parts;
    // A span that runs past every probed recording is cut at the line's end.
    for (const SpanTimeLine::Piece& piece : line.Pieces(*request.from, std::min(*request.to, line.End()))) {
        PrivacyScanPart part;
        part.recording = piece.recording;
        part.startSeconds = line.Start(piece.recording);
        part.from = piece.from;
        part.to = piece.to;
        part.cameras.push_back({*recordings[std::size_t(piece.recording)], 0});
        for (const ClipExportChannel& listed : request.channels) {
            PrivacyScanCamera camera;
            if (piece.recording == 0) {
                camera = {listed.recording, listed.offsetSeconds};
            } else {
                // The first channel of the same word wins. With no match, the camera stays empty
                // but is still added, so each part's cameras line up with request.channels by
                // position.
                for (const ClipExportChannel& own : request.following[std::size_t(piece.recording - 1)].channels)
                    if (own.word == listed.word && camera.recording.empty())
                        camera = {own.recording, own.offsetSeconds};
            }
            part.cameras.push_back(camera);
        }
        parts.push_back(std::move(part));
    }
    // No pieces, as when the span starts at or past the line's end.
    if (parts.empty())
        return fail("The span to scan is empty.");
    return parts;
}
