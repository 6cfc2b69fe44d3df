/*
 * Answers a PrivacyPlan's lookups by frame or by time, and keeps its hand corrections. Time
 * lookups go through frameBetween, a binary search over a camera's increasing frameSeconds that
 * accepts the nearest frame only within half a frame interval. BoxesInRecording limits that search
 * to one recording's run of frames and rescales the boxes it finds. BoxesAt, one box per track
 * holding the frame, underlies the other box queries.
 */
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
    // frameBetween does not check the camera, so each of its callers validates it first.
    return frameBetween(camera, 0, cameras[std::size_t(camera)].frameSeconds.size(), seconds);
}

int PrivacyPlan::frameBetween(int camera, std::size_t first, std::size_t last, double seconds) const
{
    const std::vector<double>& all = cameras[std::size_t(camera)].frameSeconds;
    last = std::min(last, all.size());
    if (first >= last)
        return -1;
    const auto begin = all.begin() + std::ptrdiff_t(first), end = all.begin() + std::ptrdiff_t(last);
    // next is the first frame at or after seconds, so the nearest frame is either it or the one
    // before it. On a tie the later one wins, because it is checked first and the comparison is
    // strict.
    const auto next = std::lower_bound(begin, end, seconds);
    std::size_t best = last;
    double distance = 0;
    for (auto it : {next, next == begin ? next : std::prev(next)}) {
        if (it == end)
            continue;
        const double d = std::fabs(*it - seconds);
        if (best == last || d < distance) {
            best = std::size_t(it - all.begin());
            distance = d;
        }
    }
    // Half the interval around the frame (a lone frame: a frame of 25 fps).
    double interval = 0.04;
    if (last - first > 1)
        interval = best + 1 < last ? all[best + 1] - all[best] : all[best] - all[best - 1];
    return distance <= interval / 2 + 1e-6 ? int(best) : -1;
}

int PrivacyPlan::RecordingOf(int camera, int frame) const
{
    if (!validCamera(cameras, camera) || frame < 0)
        return 0;
    const std::vector<int>& recordings = cameras[std::size_t(camera)].frameRecordings;
    // A frame beyond frameRecordings, as when it is empty, counts as recording 0.
    return std::size_t(frame) < recordings.size() ? recordings[std::size_t(frame)] : 0;
}

bool PrivacyPlan::Covers(int camera, int recording) const
{
    if (!validCamera(cameras, camera))
        return false;
    const PrivacyCamera& c = cameras[std::size_t(camera)];
    if (c.frameRecordings.empty())
        return recording == 0 && !c.frameSeconds.empty();
    return std::find(c.frameRecordings.begin(), c.frameRecordings.end(), recording) != c.frameRecordings.end();
}

std::vector<PrivacyBox> PrivacyPlan::BoxesInRecording(int camera, int recording, double seconds) const
{
    if (!Covers(camera, recording))
        return {};
    const PrivacyCamera& c = cameras[std::size_t(camera)];
    // Its frames lie together, in the order of the span.
    std::size_t first = 0, last = c.frameSeconds.size();
    if (!c.frameRecordings.empty()) {
        // equal_range needs frameRecordings sorted, which gives the recording's frames as one run
        // [first, last).
        const auto range = std::equal_range(c.frameRecordings.begin(), c.frameRecordings.end(), recording);
        first = std::size_t(range.first - c.frameRecordings.begin());
        last = std::size_t(range.second - c.frameRecordings.begin());
    }
    // A recording beyond recordingStarts is taken to start at 0.
    const double start = std::size_t(recording) < recordingStarts.size() ? recordingStarts[std::size_t(recording)] : 0;
    std::vector<PrivacyBox> boxes = BoxesAt(camera, frameBetween(camera, first, last, start + seconds));
    const auto size = c.recordingSizes.find(recording);
    // Example: picture 1920x1080 and recording 1280x720 give kx = ky = 2/3, so a box at x 300, 90
    // wide, is read at x 200, 60 wide.
    if (size != c.recordingSizes.end() && !c.pictureSize.isEmpty()) {
        const double kx = double(size->second.width()) / c.pictureSize.width();
        const double ky = double(size->second.height()) / c.pictureSize.height();
        for (PrivacyBox& box : boxes)
            box.rect = QRectF(box.rect.x() * kx, box.rect.y() * ky, box.rect.width() * kx, box.rect.height() * ky);
    }
    return boxes;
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
        // The comparison is strict, so of equal areas under the point, the earliest track listed
        // wins.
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
    // Only found tracks count as removed; taking out a hand-drawn one does not.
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
    // The new id is one above the highest present: with ids 1, 2 and 5 it is 6, and on an empty
    // camera it is 1. The id the track arrives with is replaced.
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
        // A frame boxed by several tracks counts once in framesWithBoxes.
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
