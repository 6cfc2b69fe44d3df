#include "platetextfinder.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

namespace {

// A character's ink and the ground around it, mean grey levels.
struct Tones {
    double ink, ground;
};

struct Glyph {
    cv::Rect box;
    bool bar;  // a straight stroke
    Tones tones;
};

// A character's box: taller than wide or about square (a bold "W" or "M" a little wider), never a
// long bar (a brick, a window sill); its ink fills part of the box, never all of it (a window, a tile).
constexpr double kNarrowest = 0.12;
constexpr double kWidest = 1.6;
constexpr double kThinnestInk = 0.15;
constexpr double kFullestInk = 0.9;
// Neighbours on a line: of about one height, their middles within this share of a height of each
// other (a line tilted 20 degrees moves its next character's middle some 0.25 of a height), at
// most 1.3 heights apart (the gap between a plate's letters and its digits, a badge, included).
constexpr double kHeightRatio = 1.4;
constexpr double kMiddles = 0.45;
constexpr double kGap = 1.3;
// A plate holds a few characters, not a row of fence posts.
constexpr int kMostCharacters = 12;
// Heights of one line's characters vary this much at most (standard deviation over mean; a tilted
// line's boxes vary more than its characters).
constexpr double kHeightSpread = 0.3;
// A line of n characters is at least this many of their heights wide for each of its first two
// (narrow letters set close, "RS", make some 1.4 heights).
constexpr double kNarrowestLine = 0.6;
// A two-line plate's other line lies within this many heights, middle to middle.
constexpr double kNextLine = 2.2;
// Ink and paper make at least this share of the grey's spread around a line's characters
// (separation(): printed characters measure 0.8 to 0.95, lines of grass blades about 0.7). A line
// of three, or one whose characters are not quite in line (kStraight), needs the higher share:
// three blobs alike side by side, or a few roughly in a row, happen in foliage.
constexpr double kSeparation = 0.75;
constexpr double kSeparationDoubtful = 0.85;
// A straight stroke is this many times longer than wide and fills this much of its rectangle; a
// line holds at most as many of them as other characters (blades and twigs are strokes, most
// characters are not).
constexpr double kBarLength = 3;
constexpr double kBarFill = 0.7;
// The characters' inks differ by this much of the contrast between ink and ground at most
// (standard deviation): a plate is printed in one ink, a texture's blobs are of many greys.
constexpr double kInkSpread = 0.2;
// The middles of a line's characters stray at most this much of a height from a straight line
// through them (standard deviation); more than kStraight makes the line doubtful.
constexpr double kCrooked = 0.2;
constexpr double kStraight = 0.06;
// The ground right above and below a character, in its heights; how far its ink stands out of it
// (grey levels), and how much of that ground is plain (within half that contrast of its median).
constexpr double kGroundStrip = 0.2;
constexpr double kLeastContrast = 25;
constexpr double kPlainShare = 0.7;
// A small plate's paper: its shorter side in pixels at least, its proportions (a square-ish
// two-line plate to a long one), how much of its rectangle it fills (at most kPaperFullest, at
// least kPaperHoles less: the characters are its holes), its holes' heights in its shorter
// side's, how many, and how far they stand out (grey levels). Holes reaching the rectangle's edge
// are gaps in the outline (a blob of texture has many): at most kMisfit of the rectangle. The
// paper itself is plain: its spread at most kPaperPlain of the contrast.
constexpr double kSmallestPaper = 10;
constexpr double kPaperLeast = 1.2;
constexpr double kPaperMost = 6.5;
constexpr double kPaperFullest = 0.95;
constexpr double kPaperHoles = 0.45;
constexpr double kHoleShortest = 0.18;
constexpr double kHoleTallest = 0.8;
constexpr int kFewestHoles = 2;
constexpr double kPaperContrast = 40;
constexpr double kMisfit = 0.18;
constexpr double kPaperPlain = 0.25;
// A plate's paper fills at least this much of its upright box, turned 20 degrees and with its
// characters out.
constexpr double kPaperInBox = 0.2;

// How much of the grey's spread around a line of characters is the difference between ink and
// paper (Otsu's between-class share, 0..1): printed characters sit on a plain ground, while a
// texture's blobs (grass, gravel, brick) sit on more texture.
double separation(const cv::Mat& picture, const std::vector<cv::Rect>& characters, double height)
{
    // Each character with a little paper around it: a tilted line's box holds much else.
    const int margin = int(std::lround(0.25 * height));
    const cv::Rect inside(0, 0, picture.cols, picture.rows);
    cv::Rect all;
    for (const cv::Rect& c : characters)
        all |= cv::Rect(c.x - margin, c.y - margin, c.width + 2 * margin, c.height + 2 * margin) & inside;
    if (all.area() < 16)
        return 0;
    cv::Mat mask = cv::Mat::zeros(all.size(), CV_8UC1);
    for (const cv::Rect& c : characters)
        mask((cv::Rect(c.x - margin, c.y - margin, c.width + 2 * margin, c.height + 2 * margin) & inside) - all.tl())
            .setTo(255);
    std::vector<std::uint8_t> values;
    const cv::Mat patch = picture(all);
    for (int y = 0; y < patch.rows; ++y)
        for (int x = 0; x < patch.cols; ++x)
            if (mask.at<std::uint8_t>(y, x))
                values.push_back(patch.at<std::uint8_t>(y, x));
    const cv::Mat samples(1, int(values.size()), CV_8UC1, values.data());
    cv::Mat classes;
    cv::threshold(samples, classes, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::Scalar mean, deviation;
    cv::meanStdDev(samples, mean, deviation);
    const double total = deviation[0] * deviation[0];
    const double share = cv::countNonZero(classes) / double(values.size());
    if (total < 1 || share <= 0 || share >= 1)
        return 0;
    const double bright = cv::mean(samples, classes)[0];
    cv::Mat dark;
    cv::bitwise_not(classes, dark);
    const double dim = cv::mean(samples, dark)[0];
    return share * (1 - share) * (bright - dim) * (bright - dim) / total;
}

// Whether a character's box stands on a plain ground: the strips of ground right above and below
// it are mostly of one grey, and its ink differs from that grey. A plate's paper is plain; a blob of
// grass, gravel or a brick has more texture right above and below it.
std::optional<Tones> onPlainGround(const cv::Mat& picture, const cv::Rect& box, const std::vector<cv::Point>& ink)
{
    const int strip = std::max(1, int(std::lround(kGroundStrip * box.height)));
    const cv::Rect inside(0, 0, picture.cols, picture.rows);
    std::vector<int> ground;
    for (const cv::Rect& r : {cv::Rect(box.x, box.y - 1 - strip, box.width, strip) & inside,
                              cv::Rect(box.x, box.y + box.height + 1, box.width, strip) & inside})
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                ground.push_back(picture.at<std::uint8_t>(y, x));
    if (ground.size() < 4 || ink.empty())
        return std::nullopt;
    const auto middle = ground.begin() + std::ptrdiff_t(ground.size() / 2);
    std::nth_element(ground.begin(), middle, ground.end());
    const int paper = *middle;
    double inkSum = 0;
    const std::size_t step = std::max<std::size_t>(1, ink.size() / 64);
    int inkCount = 0;
    for (std::size_t i = 0; i < ink.size(); i += step, ++inkCount)
        inkSum += picture.at<std::uint8_t>(ink[i]);
    const double contrast = std::abs(inkSum / inkCount - paper);
    if (contrast < kLeastContrast)
        return std::nullopt;
    const auto plain =
        std::count_if(ground.begin(), ground.end(), [&](int g) { return std::abs(g - paper) < contrast / 2; });
    if (plain < kPlainShare * double(ground.size()))
        return std::nullopt;
    return Tones{inkSum / inkCount, double(paper)};
}

// Whether a stable region is a small plate's paper: about a rectangle of a plate's proportions
// (any tilt), holding several dark-or-light holes of a character's height that stand out of it.
// Found where the characters are too small to be found one by one.
bool isPlatePaper(const cv::Mat& picture, const std::vector<cv::Point>& region, const cv::Rect& box)
{
    const cv::RotatedRect shape = cv::minAreaRect(region);
    const double longer = std::max(shape.size.width, shape.size.height);
    const double shorter = std::min(shape.size.width, shape.size.height);
    if (shorter < kSmallestPaper || longer < kPaperLeast * shorter || longer > kPaperMost * shorter)
        return false;
    const double fill = region.size() / (longer * shorter);
    if (fill < kPaperFullest - kPaperHoles || fill > kPaperFullest)
        return false;
    // The paper's pixels, and the rectangle it fills but for its holes.
    cv::Mat paper = cv::Mat::zeros(box.height + 2, box.width + 2, CV_8UC1);
    for (const cv::Point& p : region)
        paper.at<std::uint8_t>(p.y - box.y + 1, p.x - box.x + 1) = 255;
    cv::Point2f corners[4];
    cv::RotatedRect(shape.center - cv::Point2f(float(box.x - 1), float(box.y - 1)),
                    cv::Size2f(shape.size.width, shape.size.height), shape.angle)
        .points(corners);
    std::vector<cv::Point> polygon;
    for (const cv::Point2f& c : corners)
        polygon.emplace_back(int(std::lround(c.x)), int(std::lround(c.y)));
    cv::Mat holes = cv::Mat::zeros(paper.size(), CV_8UC1);
    cv::fillConvexPoly(holes, polygon, 255);
    holes &= ~paper;
    // Holes that reach the rectangle's edge are gaps in the outline, not characters: a plate's
    // characters, however close to its edge, have paper around them.
    cv::Mat edge = cv::Mat::zeros(paper.size(), CV_8UC1);
    cv::polylines(edge, polygon, true, 255, 1);
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(holes, labels, stats, centroids, 8);
    std::vector<bool> misfit(std::size_t(count), false);
    for (int y = 0; y < edge.rows; ++y)
        for (int x = 0; x < edge.cols; ++x)
            if (edge.at<std::uint8_t>(y, x) && holes.at<std::uint8_t>(y, x))
                misfit[std::size_t(labels.at<int>(y, x))] = true;
    int characters = 0;
    double misfitArea = 0;
    cv::Mat inkMask = cv::Mat::zeros(paper.size(), CV_8UC1);
    for (int c = 1; c < count; ++c) {
        const int h = stats.at<int>(c, cv::CC_STAT_HEIGHT);
        if (misfit[std::size_t(c)]) {
            misfitArea += stats.at<int>(c, cv::CC_STAT_AREA);
            continue;
        }
        if (h >= kHoleShortest * shorter && h <= kHoleTallest * shorter && stats.at<int>(c, cv::CC_STAT_AREA) >= 3) {
            ++characters;
            inkMask.setTo(255, labels == c);
        }
    }
    if (characters < kFewestHoles || misfitArea > kMisfit * longer * shorter)
        return false;
    // Ink and paper apart, the paper plain.
    const cv::Mat patch = picture(box);
    const cv::Mat inner = inkMask(cv::Rect(1, 1, box.width, box.height));
    // The paper a pixel in from its holes and edges: the ones between are blends of both.
    cv::Mat core;
    cv::erode(paper, core, cv::Mat());
    const cv::Mat plain = cv::countNonZero(core) >= 8 ? core(cv::Rect(1, 1, box.width, box.height))
                                                       : paper(cv::Rect(1, 1, box.width, box.height));
    cv::Scalar paperMean, paperSpread;
    cv::meanStdDev(patch, paperMean, paperSpread, plain);
    const double contrast = std::abs(cv::mean(patch, inner)[0] - paperMean[0]);
    return contrast >= kPaperContrast && paperSpread[0] <= kPaperPlain * contrast;
}

// How far the middles of a line's characters stray from the straight line through them, in their
// mean height (standard deviation). Printed characters stand on one line, tilted or not; blades of
// grass or stones of one height side by side do not.
double crookedness(const std::vector<cv::Rect>& characters, double height)
{
    const double n = double(characters.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const cv::Rect& c : characters) {
        const double x = c.x + c.width / 2.0, y = c.y + c.height / 2.0;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double varianceX = sxx - sx * sx / n;
    const double slope = varianceX > 1e-9 ? (sxy - sx * sy / n) / varianceX : 0;
    double squares = 0;
    for (const cv::Rect& c : characters) {
        const double x = c.x + c.width / 2.0, y = c.y + c.height / 2.0;
        const double off = y - (sy / n + slope * (x - sx / n));
        squares += off * off;
    }
    return std::sqrt(squares / n) / height;
}

// A blob that is a straight stroke: long and thin along its own direction, filling it. A blade of
// grass or a twig is one; most characters are not ("1" and "I" are).
bool isBar(const std::vector<cv::Point>& region)
{
    const cv::RotatedRect shape = cv::minAreaRect(region);
    const double longer = std::max(shape.size.width, shape.size.height) + 1;
    const double shorter = std::min(shape.size.width, shape.size.height) + 1;
    return longer >= kBarLength * shorter && double(region.size()) >= kBarFill * longer * shorter;
}

int root(std::vector<int>& parent, int i)
{
    while (parent[std::size_t(i)] != i)
        i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
    return i;
}

}  // namespace

PlateTextFinder::PlateTextFinder() : PlateTextFinder(Options{}) {}

PlateTextFinder::PlateTextFinder(Options options) : m_options(options) {}

std::vector<QRect> PlateTextFinder::Find(const std::uint8_t* grey, int width, int height, int bytesPerLine) const
{
    if (!grey || width < 8 || height < 8)
        return {};
    const cv::Mat picture(height, width, CV_8UC1, const_cast<std::uint8_t*>(grey), std::size_t(bytesPerLine));
    const int tallest = std::max(m_options.shortestCharacter + 1, int(height * m_options.tallestShare));
    const int shortest = m_options.shortestCharacter;
    cv::Ptr<cv::MSER> mser = cv::MSER::create(5, std::max(8, shortest * shortest / 5), tallest * tallest, 0.25, 0.2);
    std::vector<std::vector<cv::Point>> regions;
    std::vector<cv::Rect> boxes;
    mser->detectRegions(picture, regions, boxes);

    std::vector<cv::Rect> papers;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const cv::Rect& r = boxes[i];
        // Wider than tall and not a thin outline in its box (the cheap tests first: most regions
        // fail them, and the paper's own test costs a rectangle fit and a few masks).
        if (std::min(r.width, r.height) >= kSmallestPaper && r.height <= 2 * tallest && r.width >= r.height
            && double(regions[i].size()) >= kPaperInBox * r.area() && isPlatePaper(picture, regions[i], r))
            papers.push_back(r);
    }
    std::vector<Glyph> glyphs;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const cv::Rect& r = boxes[i];
        if (r.height < shortest || r.height > tallest)
            continue;
        const double aspect = double(r.width) / r.height;
        const double ink = double(regions[i].size()) / r.area();
        if (aspect < kNarrowest || aspect > kWidest || ink < kThinnestInk || ink > kFullestInk)
            continue;
        const std::optional<Tones> tones = onPlainGround(picture, r, regions[i]);
        if (!tones)
            continue;
        glyphs.push_back({r, isBar(regions[i]), *tones});
    }
    // A character is found at several levels of grey: the largest of nearly the same boxes stands
    // for them.
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.box.area() > b.box.area(); });
    std::vector<Glyph> characters;
    for (const Glyph& glyph : glyphs) {
        const cv::Rect& g = glyph.box;
        const bool same = std::any_of(characters.begin(), characters.end(), [&](const Glyph& other) {
            const cv::Rect& c = other.box;
            return (g & c).area() > 0.7 * g.area() && c.area() < 1.6 * g.area();
        });
        if (!same)
            characters.push_back(glyph);
    }

    const int n = int(characters.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    // Sorted by left edge, each compares with those that start before it ends plus a height.
    std::sort(characters.begin(), characters.end(), [](const Glyph& a, const Glyph& b) { return a.box.x < b.box.x; });
    for (int i = 0; i < n; ++i) {
        const cv::Rect& a = characters[std::size_t(i)].box;
        for (int j = i + 1; j < n; ++j) {
            const cv::Rect& b = characters[std::size_t(j)].box;
            const double h = std::max(a.height, b.height);
            if (b.x > a.x + a.width + kGap * h)
                break;
            const double ratio = double(a.height) / b.height;
            if (ratio > kHeightRatio || ratio < 1 / kHeightRatio)
                continue;
            if (std::abs((a.y + a.height / 2.0) - (b.y + b.height / 2.0)) > kMiddles * h)
                continue;
            // Side by side, not one inside the other (the hole of an "O").
            if (b.x < a.x + a.width - 0.3 * std::min(a.width, b.width))
                continue;
            parent[std::size_t(root(parent, i))] = root(parent, j);
        }
    }
    std::map<int, std::vector<int>> lines;
    for (int i = 0; i < n; ++i)
        lines[root(parent, i)].push_back(i);

    struct Line {
        cv::Rect box;
        int count;
        double height;  // of its characters, on average
        std::vector<cv::Rect> characters;  // the outer ones
        int bars;                          // of them
        double inkSpread;                  // of their inks, in the contrast between ink and ground
    };
    std::vector<Line> candidates;
    for (const auto& [line, members] : lines) {
        // Counted and measured by the outer ones: a character's hole or its thinner self at
        // another level of grey lies inside it.
        std::vector<int> outer;
        for (int m : members) {
            const cv::Rect& c = characters[std::size_t(m)].box;
            const bool inside = std::any_of(members.begin(), members.end(), [&](int other) {
                const cv::Rect& o = characters[std::size_t(other)].box;
                return other != m && (c & o) == c && o.area() > c.area();
            });
            if (!inside)
                outer.push_back(m);
        }
        const int count = int(outer.size());
        if (count < 2 || count > kMostCharacters)
            continue;
        cv::Rect all = characters[std::size_t(members.front())].box;
        for (int m : members)
            all |= characters[std::size_t(m)].box;
        double sum = 0, squares = 0;
        for (int m : outer) {
            const cv::Rect& c = characters[std::size_t(m)].box;
            sum += c.height;
            squares += double(c.height) * c.height;
        }
        const double mean = sum / count;
        const double spread = std::sqrt(std::max(0.0, squares / count - mean * mean)) / mean;
        if (spread > kHeightSpread || all.width < kNarrowestLine * mean * std::min(count, 2))
            continue;
        std::vector<cv::Rect> boxes;
        int bars = 0;
        double ink = 0, inkSquares = 0, ground = 0;
        for (int m : outer) {
            const Glyph& g = characters[std::size_t(m)];
            boxes.push_back(g.box);
            bars += g.bar ? 1 : 0;
            ink += g.tones.ink;
            inkSquares += g.tones.ink * g.tones.ink;
            ground += g.tones.ground;
        }
        ink /= count;
        ground /= count;
        // Printed characters are of one ink; blobs of a texture are of many greys.
        const double inkSpread =
            std::sqrt(std::max(0.0, inkSquares / count - ink * ink)) / std::max(1.0, std::abs(ink - ground));
        candidates.push_back({all, count, mean, boxes, bars, inkSpread});
    }
    std::vector<QRect> found;
    for (const Line& line : candidates) {
        const double crooked = crookedness(line.characters, line.height);
        if (line.count < m_options.fewestCharacters || 2 * line.bars > line.count || line.inkSpread > kInkSpread
            || crooked > kCrooked)
            continue;
        const bool doubtful = line.count == 3 || crooked > kStraight;
        if (separation(picture, line.characters, line.height) < (doubtful ? kSeparationDoubtful : kSeparation))
            continue;
        cv::Rect box = line.box;
        // The other line of a two-line plate may hold two characters: taken with it when it lies
        // right above or below, of about its height.
        for (const Line& other : candidates) {
            const double ratio = other.height / line.height;
            const double apart = std::abs((other.box.y + other.box.height / 2.0) - (line.box.y + line.box.height / 2.0));
            const int common = std::min(other.box.x + other.box.width, line.box.x + line.box.width)
                - std::max(other.box.x, line.box.x);
            if (&other != &line && ratio < kHeightRatio && ratio > 1 / kHeightRatio && apart < kNextLine * line.height
                && common > 0)
                box |= other.box;
        }
        found.emplace_back(box.x, box.y, box.width, box.height);
    }
    // Small plates whose characters were too small to be found one by one: their paper, unless a
    // line of characters found lies on it. Of nearly the same papers (found at several levels of
    // grey) the largest.
    std::sort(papers.begin(), papers.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
    std::vector<cv::Rect> taken;
    for (const cv::Rect& p : papers) {
        const auto covers = [&](const cv::Rect& o) { return (p & o).area() > 0.5 * std::min(p.area(), o.area()); };
        const auto coversLine = [&](const QRect& q) { return covers(cv::Rect(q.x(), q.y(), q.width(), q.height())); };
        if (std::any_of(taken.begin(), taken.end(), covers) || std::any_of(found.begin(), found.end(), coversLine))
            continue;
        taken.push_back(p);
    }
    for (const cv::Rect& p : taken)
        found.emplace_back(p.x, p.y, p.width, p.height);
    return found;
}
