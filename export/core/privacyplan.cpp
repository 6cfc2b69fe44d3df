#include "privacyplan.h"

#include <algorithm>
#include <cmath>

namespace {

bool validCamera(const std::vector<PrivacyCamera>& cameras, int camera)
{
    return camera >= 0 && camera < int(cameras.size());
}

}  // namespace

int PrivacyPlan::FrameAt(int camera, double seconds) const
{
    if (!validCamera(cameras, camera))
        return -1;
    const std::vector<double>& times = cameras[std::size_t(camera)].frameSeconds;
    if (times.empty())
        return -1;
    const auto next = std::lower_bound(times.begin(), times.end(), seconds);
    int best = -1;
    double distance = 0;
    for (auto it : {next, next == times.begin() ? next : std::prev(next)}) {
        if (it == times.end())
            continue;
        const double d = std::fabs(*it - seconds);
        if (best < 0 || d < distance) {
            best = int(it - times.begin());
            distance = d;
        }
    }
    // Half the interval around the frame (a lone frame: a frame of 25 fps).
    double interval = 0.04;
    if (times.size() > 1) {
        const std::size_t i = std::size_t(best);
        interval = i + 1 < times.size() ? times[i + 1] - times[i] : times[i] - times[i - 1];
    }
    return distance <= interval / 2 + 1e-6 ? best : -1;
}

std::vector<PrivacyBox> PrivacyPlan::BoxesAt(int camera, int frame) const
{
    std::vector<PrivacyBox> boxes;
    if (!validCamera(cameras, camera) || frame < 0)
        return boxes;
    for (const PrivacyTrack& track : cameras[std::size_t(camera)].tracks) {
        const auto it = track.boxes.find(frame);
        if (it != track.boxes.end())
            boxes.push_back({track.id, track.kind, it->second, track.drawn, track.unsure.count(frame) > 0});
    }
    return boxes;
}

std::vector<PrivacyBox> PrivacyPlan::BoxesAtSeconds(int camera, double seconds) const
{
    return BoxesAt(camera, FrameAt(camera, seconds));
}

int PrivacyPlan::TrackAt(int camera, int frame, QPointF point) const
{
    int found = 0;
    double area = 0;
    for (const PrivacyBox& box : BoxesAt(camera, frame)) {
        const double a = box.rect.width() * box.rect.height();
        if (box.rect.contains(point) && (found == 0 || a < area)) {
            found = box.track;
            area = a;
        }
    }
    return found;
}

bool PrivacyPlan::RemoveTrack(int camera, int id)
{
    if (!validCamera(cameras, camera))
        return false;
    std::vector<PrivacyTrack>& tracks = cameras[std::size_t(camera)].tracks;
    const auto it = std::find_if(tracks.begin(), tracks.end(), [id](const PrivacyTrack& t) { return t.id == id; });
    if (it == tracks.end())
        return false;
    if (!it->drawn)
        ++m_removed;
    tracks.erase(it);
    return true;
}

int PrivacyPlan::AddTrack(int camera, PrivacyTrack track)
{
    if (!validCamera(cameras, camera))
        return 0;
    std::vector<PrivacyTrack>& tracks = cameras[std::size_t(camera)].tracks;
    int id = 0;
    for (const PrivacyTrack& t : tracks)
        id = std::max(id, t.id);
    track.id = id + 1;
    tracks.push_back(std::move(track));
    return id + 1;
}

PrivacyCounts PrivacyPlan::Counts() const
{
    PrivacyCounts counts;
    counts.removed = m_removed;
    for (const PrivacyCamera& camera : cameras) {
        std::vector<bool> covered(camera.frameSeconds.size(), false);
        for (const PrivacyTrack& track : camera.tracks) {
            if (track.boxes.empty())
                continue;
            (track.kind == PrivacyKind::Face ? counts.faces : counts.plates) += 1;
            counts.drawn += track.drawn ? 1 : 0;
            for (const auto& [frame, rect] : track.boxes)
                if (frame >= 0 && frame < int(covered.size())) {
                    covered[std::size_t(frame)] = true;
                    counts.unsureBoxes += track.unsure.count(frame) > 0 ? 1 : 0;
                }
        }
        counts.frames += int(camera.frameSeconds.size());
        counts.framesWithBoxes += int(std::count(covered.begin(), covered.end(), true));
    }
    return counts;
}

int PrivacyPlan::FirstUnsureFrame(int camera) const
{
    if (!validCamera(cameras, camera))
        return -1;
    int first = -1;
    for (const PrivacyTrack& track : cameras[std::size_t(camera)].tracks)
        for (int frame : track.unsure)
            if (track.boxes.count(frame) && (first < 0 || frame < first)) {
                first = frame;
                break;
            }
    return first;
}
