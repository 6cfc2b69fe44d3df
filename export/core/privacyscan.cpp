#include "privacyscan.h"

#include "privacytracker.h"
#include "spanframes.h"

#include <algorithm>

std::optional<PrivacyPlan> ScanForPrivacy(const std::vector<PrivacyScanCamera>& cameras, double from, double to,
                                          PrivacyFinder& finder, const std::function<bool(double)>& progress,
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
    if (cameras.empty() || !(to > from))
        return fail("The span to scan is empty.");
    PrivacyPlan plan;
    bool cancelled = false;
    const double share = 1.0 / double(cameras.size());
    for (std::size_t c = 0; c < cameras.size(); ++c) {
        const double offset = cameras[c].offsetSeconds;
        const double start = from - offset, end = to - offset;
        double reached = start;
        const auto report = [&](double seconds) {
            const double fraction = (double(c) + std::clamp((seconds - start) / (end - start), 0.0, 1.0)) * share;
            if (progress && !progress(fraction))
                cancelled = true;
            return !cancelled;
        };
        PrivacyCamera camera;
        if (cameras[c].recording.empty() && c > 0) {  // a camera left out of the export
            plan.cameras.push_back(std::move(camera));
            continue;
        }
        SpanFrames frames(cameras[c].recording, start, end, [&] { return cancelled || !report(reached); },
                          options.workingHeight);
        if (!frames.Opened()) {
            if (c == 0)
                return fail(frames.Error());
            plan.cameras.push_back(std::move(camera));
            continue;
        }
        std::unique_ptr<PrivacyTracker> tracker;
        QImage picture;
        double buffer = 0, seconds = 0;
        // At the stream's time: the copy asks for boxes at that time.
        while (frames.Next(&picture, &buffer, &seconds)) {
            if (!tracker) {
                // The decoder scales to the working size: the boxes are of the picture as recorded.
                camera.pictureSize = frames.SourceSize();
                camera.workingScale = std::min(1.0, double(picture.height()) / std::max(1, camera.pictureSize.height()));
                PrivacyTracker::Options trackerOptions;
                trackerOptions.findEvery = options.findEvery;
                tracker = std::make_unique<PrivacyTracker>(finder, camera.workingScale, trackerOptions);
            }
            tracker->Feed(picture);
            if (sink)
                sink(int(c), int(camera.frameSeconds.size()), picture, seconds);
            camera.frameSeconds.push_back(seconds);
            reached = seconds;
            if (!report(seconds))
                break;
        }
        if (cancelled)
            return fail("Cancelled.");
        if (!frames.Error().empty() && c == 0)
            return fail(frames.Error());
        if (c == 0 && camera.frameSeconds.empty())
            return fail("The recording has no picture in the span.");
        if (tracker)
            camera.tracks = tracker->Finish(camera.pictureSize);
        plan.cameras.push_back(std::move(camera));
    }
    if (progress)
        progress(1.0);
    return plan;
}
