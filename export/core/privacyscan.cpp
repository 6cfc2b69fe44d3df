/*
 * Builds a PrivacyPlan by decoding each camera in turn, the front first, through every part in
 * order with one PrivacyTracker, so tracks run on across recording boundaries. Each frame is
 * stretched to the camera's first working size, fed to the tracker, shown to the sink and timed on
 * the span's line. A failure of the front ends the scan; another camera's failure only leaves that
 * part without frames.
 */
#include "privacyscan.h"

#include "privacytracker.h"
#include "spanframes.h"

#include <algorithm>

std::optional<PrivacyPlan> ScanSpanForPrivacy(const std::vector<PrivacyScanPart>& parts, PrivacyFinder& finder,
                                              const std::function<bool(double)>& progress,
                                              const PrivacyFrameSink& sink, std::string* error,
                                              const PrivacyScanOptions& options)
{
    const auto fail = [&](const std::string& why) -> std::optional<PrivacyPlan> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!finder.Ready())
        return fail(finder.Error());
    double spanSeconds = 0;
    std::size_t cameraCount = 0;
    for (const PrivacyScanPart& part : parts) {
        // cameraCount is the most cameras any part names.
        if (part.cameras.empty() || !(part.to > part.from) || part.recording < 0)
            return fail("The span to scan is empty.");
        spanSeconds += part.to - part.from;
        cameraCount = std::max(cameraCount, part.cameras.size());
    }
    if (parts.empty())
        return fail("The span to scan is empty.");
    PrivacyPlan plan;
    for (const PrivacyScanPart& part : parts) {
        // recordingStarts grows to the highest place, and places no part names start at 0.
        if (int(plan.recordingStarts.size()) <= part.recording)
            plan.recordingStarts.resize(std::size_t(part.recording) + 1, 0.0);
        plan.recordingStarts[std::size_t(part.recording)] = part.startSeconds;
    }
    bool cancelled = false;
    // Each camera fills an equal share of the progress. Example: two cameras, two 30 s parts, the
    // second camera 15 s into its second part: within is 45, 45 / 60 = 0.75, and (1 + 0.75) * 0.5
    // = 0.875.
    const double share = 1.0 / double(cameraCount);
    for (std::size_t c = 0; c < cameraCount; ++c) {
        PrivacyCamera camera;
        std::unique_ptr<PrivacyTracker> tracker;
        QSize workingSize;
        double before = 0;  // seconds of the span in the parts done
        for (const PrivacyScanPart& part : parts) {
            const PrivacyScanCamera none;
            const PrivacyScanCamera& source = c < part.cameras.size() ? part.cameras[c] : none;
            // The front's clock turned into this camera's own: with an offset of 2 s, a share from
            // 10 to 20 is 8 to 18 of its own clock.
            const double start = part.from - source.offsetSeconds, end = part.to - source.offsetSeconds;
            double reached = start;
            const auto report = [&](double seconds) {
                const double within = before + std::clamp(seconds - start, 0.0, end - start);
                if (progress && !progress((double(c) + within / std::max(1e-9, spanSeconds)) * share))
                    cancelled = true;
                return !cancelled;
            };
            const double partSeconds = part.to - part.from;
            if (source.recording.empty()) {  // a camera left out of the export, or not in this recording
                // Only the front must be present; a missing other camera still advances before, so
                // progress keeps its place.
                if (c == 0)
                    return fail("The span to scan has no recording.");
                before += partSeconds;
                continue;
            }
            // The callback reports progress at the last time reached and is true once the scan is
            // cancelled.
            SpanFrames frames(source.recording, start, end, [&] { return cancelled || !report(reached); },
                              options.workingHeight);
            if (!frames.Opened()) {
                if (c == 0)
                    return fail(frames.Error());
                before += partSeconds;
                continue;
            }
            QImage picture;
            double buffer = 0, seconds = 0;
            QSize sourceSize;
            // At the stream's time: the copy asks for boxes at that time.
            while (frames.Next(&picture, &buffer, &seconds)) {
                // The camera's first decoded frame fixes its picture size, working scale and
                // working size for all parts. Example: 1080 rows decoded at 540 give 0.5; the
                // scale never exceeds 1.
                if (!tracker) {
                    // The decoder scales to the working size: the boxes are of the picture as recorded.
                    camera.pictureSize = frames.SourceSize();
                    camera.workingScale =
                        std::min(1.0, double(picture.height()) / std::max(1, camera.pictureSize.height()));
                    workingSize = picture.size();
                    PrivacyTracker::Options trackerOptions;
                    trackerOptions.findEvery = options.findEvery;
                    tracker = std::make_unique<PrivacyTracker>(finder, camera.workingScale, trackerOptions);
                }
                // Each part's first frame records its recording's size when it differs from the
                // camera's first.
                if (sourceSize.isEmpty()) {
                    sourceSize = frames.SourceSize();
                    if (sourceSize != camera.pictureSize)
                        camera.recordingSizes[part.recording] = sourceSize;
                }
                // A recording of another picture size is followed stretched to the first one's, so
                // the flow runs on over the boundary; its boxes are stretched back when read.
                if (picture.size() != workingSize)
                    picture = picture.scaled(workingSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                tracker->Feed(picture);
                const double onSpan = part.startSeconds + seconds;
                // The frame's index is the count so far, the same one push_back gives it below;
                // the sink runs after Feed, so the tracker already holds this frame.
                if (sink)
                    sink({int(c), int(camera.frameSeconds.size()), picture, onSpan, camera.pictureSize, *tracker});
                camera.frameSeconds.push_back(onSpan);
                camera.frameRecordings.push_back(part.recording);
                reached = seconds;
                if (!report(seconds))
                    break;
            }
            if (cancelled)
                return fail("Cancelled.");
            // A decoding error after some frames is fatal only for the front; other cameras keep
            // what they got.
            if (!frames.Error().empty() && c == 0)
                return fail(frames.Error());
            before += partSeconds;
        }
        if (c == 0 && camera.frameSeconds.empty())
            return fail("The recording has no picture in the span.");
        // The tracks come from Finish with the picture size. A camera that got no frames is still
        // pushed, empty, so the plan's cameras keep the parts' order.
        if (tracker)
            camera.tracks = tracker->Finish(camera.pictureSize);
        plan.cameras.push_back(std::move(camera));
    }
    if (progress)
        progress(1.0);
    return plan;
}

std::optional<PrivacyPlan> ScanForPrivacy(const std::vector<PrivacyScanCamera>& cameras, double from, double to,
                                          PrivacyFinder& finder, const std::function<bool(double)>& progress,
                                          const PrivacyFrameSink& sink, std::string* error,
                                          const PrivacyScanOptions& options)
{
    if (cameras.empty() || !(to > from)) {
        if (error)
            *error = "The span to scan is empty.";
        return std::nullopt;
    }
    // A single part: recording 0, starting at 0 on the span's line.
    return ScanSpanForPrivacy({{0, 0.0, from, to, cameras}}, finder, progress, sink, error, options);
}
