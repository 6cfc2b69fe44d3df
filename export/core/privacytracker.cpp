#include "privacytracker.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

namespace {

// A followed box matches a find when they overlap this much (intersection over union).
constexpr double kMatchOverlap = 0.2;
// Points whose flow back lands further than this from where they started are dropped.
constexpr float kFlowBackError = 1.0f;
// A box is no longer followed once less than this share of it lies in the picture.
constexpr double kInsideShare = 0.25;
// Frames a followed box may go without grip before it ends (it stays where it was meanwhile).
constexpr int kLostFrames = 8;
// A face or plate lost and found again within this many finds is one: the frames between are
// covered, the box moving evenly from where it was lost to where it was found.
constexpr int kBridgeFinds = 3;
// ... when it was found again no further than this many of its sizes from where it was lost.
constexpr double kBridgeReach = 1.5;

cv::Mat grayOf(const QImage& frame)
{
    const QImage gray = frame.format() == QImage::Format_Grayscale8 ? frame : frame.convertToFormat(QImage::Format_Grayscale8);
    return cv::Mat(gray.height(), gray.width(), CV_8UC1, const_cast<uchar*>(gray.constBits()),
                   std::size_t(gray.bytesPerLine()))
        .clone();
}

double overlap(const cv::Rect2d& a, const cv::Rect2d& b)
{
    const double common = (a & b).area();
    const double all = a.area() + b.area() - common;
    return all > 0 ? common / all : 0;
}

double insideShare(const cv::Rect2d& box, const cv::Size& size)
{
    return box.area() > 0 ? (box & cv::Rect2d(0, 0, size.width, size.height)).area() / box.area() : 0;
}

double median(std::vector<double> values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Moves box from one frame to the next by the flow of points inside it (forward and back, so
// points that slipped are left out): the median shift, and the median change of the distances
// between points for its size. False when too few points held.
bool moveBox(const cv::Mat& from, const cv::Mat& to, cv::Rect2d& box)
{
    const cv::Rect roi = cv::Rect(cv::Point(int(std::floor(box.x)), int(std::floor(box.y))),
                                  cv::Point(int(std::ceil(box.x + box.width)), int(std::ceil(box.y + box.height))))
        & cv::Rect(0, 0, from.cols, from.rows);
    if (roi.width < 4 || roi.height < 4)
        return false;
    std::vector<cv::Point2f> points;
    cv::goodFeaturesToTrack(from(roi), points, 40, 0.01, std::max(2.0, std::min(roi.width, roi.height) / 8.0));
    if (points.size() < 8) {
        // A plain patch: a grid, whose points still follow an edge or the patch's outline.
        points.clear();
        for (int gy = 1; gy <= 5; ++gy)
            for (int gx = 1; gx <= 5; ++gx)
                points.emplace_back(float(roi.width * gx / 6.0), float(roi.height * gy / 6.0));
    }
    for (cv::Point2f& p : points)
        p += cv::Point2f(float(roi.x), float(roi.y));
    std::vector<cv::Point2f> next, back;
    std::vector<uchar> status, statusBack;
    std::vector<float> error;
    const cv::Size window(15, 15);
    cv::calcOpticalFlowPyrLK(from, to, points, next, status, error, window, 3);
    cv::calcOpticalFlowPyrLK(to, from, next, back, statusBack, error, window, 3);
    std::vector<cv::Point2f> held, moved;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (status[i] && statusBack[i] && cv::norm(back[i] - points[i]) < kFlowBackError) {
            held.push_back(points[i]);
            moved.push_back(next[i]);
        }
    }
    // A few points that held by chance (noise, a shaken picture) would walk the box off what it
    // covers: without most of them, the box stays where it was.
    if (held.size() < std::max<std::size_t>(3, points.size() / 4))
        return false;
    std::vector<double> dx, dy, ratios;
    for (std::size_t i = 0; i < held.size(); ++i) {
        dx.push_back(moved[i].x - held[i].x);
        dy.push_back(moved[i].y - held[i].y);
        for (std::size_t j = i + 1; j < held.size(); j += 3) {
            const double before = cv::norm(held[j] - held[i]);
            if (before > 3)
                ratios.push_back(cv::norm(moved[j] - moved[i]) / before);
        }
    }
    // Things near a camera grow a few per cent a frame at most; more is points slipping off.
    const double grow = ratios.empty() ? 1.0 : std::clamp(median(ratios), 0.96, 1.04);
    const double cx = box.x + box.width / 2 + median(dx);
    const double cy = box.y + box.height / 2 + median(dy);
    box = cv::Rect2d(cx - box.width * grow / 2, cy - box.height * grow / 2, box.width * grow, box.height * grow);
    return true;
}

cv::Rect2d toCv(const QRectF& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QRectF toQt(const cv::Rect2d& r)
{
    return {r.x, r.y, r.width, r.height};
}

// Boxes of working pixels as picture pixels: each grown to the boxes of the frames before and after
// it (a box drawn a frame late or early still covers), padded when found, clipped to the picture.
std::map<int, QRectF> toPicture(const std::map<int, cv::Rect2d>& boxes, double scale, QSize pictureSize,
                                std::optional<PrivacyKind> pad)
{
    std::map<int, QRectF> result;
    const QRectF picture(QPointF(0, 0), QSizeF(pictureSize));
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        QRectF box = toQt(it->second);
        if (pad)
            box = PadPrivacyBox(box, *pad);
        for (int neighbour : {it->first - 1, it->first + 1}) {
            const auto other = boxes.find(neighbour);
            if (other != boxes.end())
                box |= pad ? PadPrivacyBox(toQt(other->second), *pad) : toQt(other->second);
        }
        const QRectF scaled(box.x() / scale, box.y() / scale, box.width() / scale, box.height() / scale);
        const QRectF clipped = scaled & picture;
        if (!clipped.isEmpty())
            result[it->first] = clipped;
    }
    return result;
}

}  // namespace

QRectF PadPrivacyBox(const QRectF& found, PrivacyKind kind)
{
    const double w = found.width(), h = found.height();
    // A face as found runs from the brows to the chin: the hair and ears lie around it. A plate's
    // box may fall short of its frame by a character's width; a line of characters found alone
    // (one of a two-line plate's, a tilted one's) by a character and a half at either end and
    // most of a line above and below.
    if (kind == PrivacyKind::Face)
        return found.adjusted(-0.3 * w, -0.45 * h, 0.3 * w, 0.25 * h);
    const double side = std::max(0.15 * w, 0.6 * h), rise = 0.4 * h;
    return found.adjusted(-side, -rise, side, rise);
}

struct PrivacyTracker::Impl {
    struct Followed {
        int id = 0;
        PrivacyKind kind = PrivacyKind::Face;
        cv::Rect2d box;
        double foundArea = 0;  // of the box when it was last found
        int unseen = 0;      // finds since it was last found
        int lost = 0;        // frames in a row without grip
        bool ended = false;
        bool left = false;   // ended by leaving the picture
        std::map<int, cv::Rect2d> boxes;
        std::vector<int> finds;  // frames where the finder saw it
    };

    PrivacyFinder& finder;
    double scale;
    Options options;
    int frame = -1;
    int lastFind = -1;
    int nextId = 1;
    cv::Mat previous;
    QImage previousPicture;
    // The latest frames, newest last, to follow a new find back over.
    std::deque<std::pair<int, cv::Mat>> recent;
    std::vector<Followed> tracks;
    // Frames given a box so far (kept as they are given, for a look at the search while it runs).
    std::set<int> covered;

    Impl(PrivacyFinder& f, double s, Options o) : finder(f), scale(s), options(o) {}
    void put(Followed& t, int at, const cv::Rect2d& box)
    {
        t.boxes[at] = box;
        covered.insert(at);
    }
    void find(const QImage& picture, const cv::Mat& gray);
    void bridge();
    std::set<int> unsure(const Followed& t) const;
};

void PrivacyTracker::Impl::find(const QImage& picture, const cv::Mat& gray)
{
    lastFind = frame;
    const std::vector<PrivacyFinding> found = finder.Find(picture);
    std::vector<bool> matched(tracks.size(), false);
    std::vector<bool> used(found.size(), false);
    // Best overlaps first, so a find goes to the box it overlaps most.
    struct Pair {
        double overlap;
        std::size_t track, find;
    };
    std::vector<Pair> pairs;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (tracks[t].ended)
            continue;
        for (std::size_t f = 0; f < found.size(); ++f) {
            if (found[f].kind != tracks[t].kind)
                continue;
            const double o = overlap(tracks[t].box, toCv(found[f].rect));
            if (o >= kMatchOverlap)
                pairs.push_back({o, t, f});
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.overlap > b.overlap; });
    for (const Pair& p : pairs) {
        if (matched[p.track] || used[p.find])
            continue;
        matched[p.track] = used[p.find] = true;
        Followed& t = tracks[p.track];
        // A find that is a part of the followed box (a plate's cascade window over half its
        // characters) does not shrink it.
        const cv::Rect2d find = toCv(found[p.find].rect);
        if (!(find.area() < 0.6 * t.box.area() && (find & t.box).area() > 0.8 * find.area()))
            t.box = find;
        t.foundArea = t.box.area();
        t.unseen = 0;
        t.lost = 0;
        put(t, frame, t.box);
        t.finds.push_back(frame);
    }
    for (std::size_t t = 0; t < matched.size(); ++t)
        if (!matched[t] && !tracks[t].ended && ++tracks[t].unseen > options.keepUnseen)
            tracks[t].ended = true;
    // New faces and plates, followed back over the frames since the last finds.
    for (std::size_t f = 0; f < found.size(); ++f) {
        if (used[f])
            continue;
        Followed t;
        t.id = nextId++;
        t.kind = found[f].kind;
        t.box = toCv(found[f].rect);
        t.foundArea = t.box.area();
        put(t, frame, t.box);
        t.finds.push_back(frame);
        // Back over the frames since the finds before, where it may have been missed: without
        // grip the box stays where it was, as it does forward.
        cv::Rect2d back = t.box;
        const cv::Mat* later = &gray;
        for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
            moveBox(*later, it->second, back);
            if (insideShare(back, gray.size()) < kInsideShare)
                break;
            put(t, it->first, back);
            later = &it->second;
        }
        tracks.push_back(std::move(t));
    }
}

PrivacyTracker::PrivacyTracker(PrivacyFinder& finder, double scale, Options options)
    : m_impl(std::make_unique<Impl>(finder, scale, options))
{
}

PrivacyTracker::PrivacyTracker(PrivacyFinder& finder, double scale) : PrivacyTracker(finder, scale, Options{}) {}

PrivacyTracker::~PrivacyTracker() = default;

void PrivacyTracker::Feed(const QImage& frame)
{
    Impl& m = *m_impl;
    ++m.frame;
    cv::Mat gray = grayOf(frame);
    if (!m.previous.empty() && m.previous.size() == gray.size()) {
        for (Impl::Followed& t : m.tracks) {
            if (t.ended)
                continue;
            if (moveBox(m.previous, gray, t.box))
                t.lost = 0;
            else if (++t.lost > kLostFrames)
                t.ended = true;
            // Out of the picture, or grown or shrunk past anything a few frames of approach explain.
            if (insideShare(t.box, gray.size()) < kInsideShare)
                t.ended = t.left = true;
            if (t.box.area() > 4 * t.foundArea || t.box.area() < t.foundArea / 4)
                t.ended = true;
            if (!t.ended)
                m.put(t, m.frame, t.box);
        }
    }
    if (m.frame % std::max(1, m.options.findEvery) == 0)
        m.find(frame, gray);
    m.previous = gray;
    m.previousPicture = frame;
    m.recent.emplace_back(m.frame, gray);
    while (int(m.recent.size()) > 2 * std::max(1, m.options.findEvery))
        m.recent.pop_front();
}

// Tracks of one face or plate, lost and found again nearby a few finds later, become one: the box
// moves evenly across the frames between, so no frame between two finds is left readable.
void PrivacyTracker::Impl::bridge()
{
    const int reach = kBridgeFinds * std::max(1, options.findEvery);
    std::sort(tracks.begin(), tracks.end(),
              [](const Followed& a, const Followed& b) { return a.boxes.begin()->first < b.boxes.begin()->first; });
    for (std::size_t b = 0; b < tracks.size(); ++b) {
        Followed& later = tracks[b];
        if (later.boxes.empty())
            continue;
        const auto [firstFrame, firstBox] = *later.boxes.begin();
        Followed* best = nullptr;
        double bestDistance = 0;
        for (std::size_t a = 0; a < b; ++a) {
            Followed& earlier = tracks[a];
            if (earlier.boxes.empty() || earlier.kind != later.kind || earlier.left)
                continue;
            // Its box where the later one begins (or was last seen before): followed on past the
            // later one's start, a lost box often still ran when the face or plate was found anew.
            const int lastFrame = earlier.boxes.rbegin()->first;
            if (earlier.boxes.begin()->first >= firstFrame || lastFrame >= later.boxes.rbegin()->first
                || firstFrame - lastFrame > reach)
                continue;
            const cv::Rect2d lastBox = std::prev(earlier.boxes.upper_bound(firstFrame))->second;
            const double size = std::max({lastBox.width, lastBox.height, firstBox.width, firstBox.height});
            const double distance = std::hypot(lastBox.x + lastBox.width / 2 - firstBox.x - firstBox.width / 2,
                                               lastBox.y + lastBox.height / 2 - firstBox.y - firstBox.height / 2);
            if (distance <= kBridgeReach * size && (!best || distance < bestDistance)) {
                best = &earlier;
                bestDistance = distance;
            }
        }
        if (!best)
            continue;
        const auto [lastFrame, lastBox] = *best->boxes.rbegin();
        for (int f = lastFrame + 1; f < firstFrame; ++f) {
            const double k = double(f - lastFrame) / (firstFrame - lastFrame);
            best->boxes[f] = cv::Rect2d(lastBox.x + k * (firstBox.x - lastBox.x), lastBox.y + k * (firstBox.y - lastBox.y),
                                        lastBox.width + k * (firstBox.width - lastBox.width),
                                        lastBox.height + k * (firstBox.height - lastBox.height));
        }
        // Where both ran, either may be the right one: both are covered.
        for (const auto& [f, box] : later.boxes) {
            const auto [it, added] = best->boxes.emplace(f, box);
            if (!added)
                it->second |= box;
        }
        best->finds.insert(best->finds.end(), later.finds.begin(), later.finds.end());
        best->left = later.left;
        later.boxes.clear();
        later.finds.clear();
    }
    tracks.erase(std::remove_if(tracks.begin(), tracks.end(), [](const Followed& t) { return t.boxes.empty(); }),
                 tracks.end());
}

// The frames of a track the finder did not vouch for: all but those between two of its finds one
// find apart.
std::set<int> PrivacyTracker::Impl::unsure(const Followed& t) const
{
    std::vector<int> finds = t.finds;
    std::sort(finds.begin(), finds.end());
    std::set<int> frames;
    for (const auto& [f, box] : t.boxes) {
        const auto next = std::lower_bound(finds.begin(), finds.end(), f);
        if (next != finds.end() && *next == f)
            continue;
        const bool between = next != finds.begin() && next != finds.end()
            && *next - *std::prev(next) <= std::max(1, options.findEvery);
        if (!between)
            frames.insert(f);
    }
    return frames;
}

std::vector<PrivacyTrack> PrivacyTracker::Finish(QSize pictureSize)
{
    Impl& m = *m_impl;
    // The span's last frame is looked at too: what came in after the last find is followed back.
    if (m.frame >= 0 && m.lastFind != m.frame && !m.previous.empty()) {
        m.recent.pop_back();
        m.find(m.previousPicture, m.previous);
    }
    m.bridge();
    std::vector<PrivacyTrack> result;
    for (const Impl::Followed& t : m.tracks) {
        PrivacyTrack track;
        track.id = t.id;
        track.kind = t.kind;
        track.boxes = toPicture(t.boxes, m.scale, pictureSize, t.kind);
        for (int f : m.unsure(t))
            if (track.boxes.count(f))
                track.unsure.insert(f);
        if (!track.boxes.empty())
            result.push_back(std::move(track));
    }
    return result;
}

std::vector<PrivacyBox> PrivacyTracker::Following(QSize pictureSize) const
{
    const Impl& m = *m_impl;
    std::vector<PrivacyBox> boxes;
    const QRectF picture(QPointF(0, 0), QSizeF(pictureSize));
    for (const Impl::Followed& t : m.tracks) {
        const auto it = t.boxes.find(m.frame);
        if (it == t.boxes.end())
            continue;
        const QRectF padded = PadPrivacyBox(toQt(it->second), t.kind);
        const QRectF box = QRectF(padded.x() / m.scale, padded.y() / m.scale, padded.width() / m.scale,
                                  padded.height() / m.scale)
            & picture;
        if (!box.isEmpty())
            boxes.push_back({t.id, t.kind, box, false, t.finds.empty() || t.finds.back() != m.frame});
    }
    return boxes;
}

PrivacyCounts PrivacyTracker::SoFar() const
{
    const Impl& m = *m_impl;
    PrivacyCounts counts;
    for (const Impl::Followed& t : m.tracks)
        (t.kind == PrivacyKind::Face ? counts.faces : counts.plates) += 1;
    counts.framesWithBoxes = int(m.covered.size());
    counts.frames = m.frame + 1;
    return counts;
}

std::map<int, QRectF> PrivacyTracker::Follow(const std::function<QImage(int)>& frameAt, int frameCount, int start,
                                             const QRectF& box, double scale, QSize pictureSize)
{
    std::map<int, cv::Rect2d> boxes;
    if (start < 0 || start >= frameCount || box.isEmpty())
        return {};
    const cv::Rect2d first(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale);
    boxes[start] = first;
    const cv::Mat origin = grayOf(frameAt(start));
    for (int direction : {1, -1}) {
        cv::Rect2d at = first;
        cv::Mat previous = origin;
        for (int i = start + direction; i >= 0 && i < frameCount; i += direction) {
            cv::Mat gray = grayOf(frameAt(i));
            if (gray.empty() || gray.size() != previous.size())
                break;
            // Without grip the box stays: a hand-drawn box is the user's word that something is there.
            moveBox(previous, gray, at);
            if (insideShare(at, gray.size()) < kInsideShare)
                break;
            boxes[i] = at;
            previous = gray;
        }
    }
    return toPicture(boxes, scale, pictureSize, std::nullopt);
}

QImage PrivacyTracker::Scaled(const QImage& picture, double scale)
{
    const QImage rgb = picture.format() == QImage::Format_RGB888 ? picture : picture.convertToFormat(QImage::Format_RGB888);
    if (scale >= 1.0 || rgb.isNull())
        return rgb;
    const cv::Mat from(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       std::size_t(rgb.bytesPerLine()));
    QImage scaled(std::max(1, int(std::lround(rgb.width() * scale))), std::max(1, int(std::lround(rgb.height() * scale))),
                  QImage::Format_RGB888);
    cv::Mat to(scaled.height(), scaled.width(), CV_8UC3, scaled.bits(), std::size_t(scaled.bytesPerLine()));
    cv::resize(from, to, to.size(), 0, 0, cv::INTER_AREA);
    return scaled;
}
