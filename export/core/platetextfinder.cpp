#include "platetextfinder.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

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
// A two-line plate's other line lies within this many heights, middle to middle.
constexpr double kNextLine = 1.8;
// Ink and paper make at least this share of the grey's spread around a line's characters
// (separation(): printed characters measure 0.8 to 0.95, lines of grass blades about 0.7).
constexpr double kSeparation = 0.75;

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

    std::vector<cv::Rect> glyphs;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const cv::Rect& r = boxes[i];
        if (r.height < shortest || r.height > tallest)
            continue;
        const double aspect = double(r.width) / r.height;
        const double ink = double(regions[i].size()) / r.area();
        if (aspect < kNarrowest || aspect > kWidest || ink < kThinnestInk || ink > kFullestInk)
            continue;
        glyphs.push_back(r);
    }
    // A character is found at several levels of grey: the largest of nearly the same boxes stands
    // for them.
    std::sort(glyphs.begin(), glyphs.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
    std::vector<cv::Rect> characters;
    for (const cv::Rect& g : glyphs) {
        const bool same = std::any_of(characters.begin(), characters.end(), [&](const cv::Rect& c) {
            return (g & c).area() > 0.7 * g.area() && c.area() < 1.6 * g.area();
        });
        if (!same)
            characters.push_back(g);
    }

    const int n = int(characters.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    // Sorted by left edge, each compares with those that start before it ends plus a height.
    std::sort(characters.begin(), characters.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.x < b.x; });
    for (int i = 0; i < n; ++i) {
        const cv::Rect& a = characters[std::size_t(i)];
        for (int j = i + 1; j < n; ++j) {
            const cv::Rect& b = characters[std::size_t(j)];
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
    };
    std::vector<Line> candidates;
    for (const auto& [line, members] : lines) {
        // Counted and measured by the outer ones: a character's hole or its thinner self at
        // another level of grey lies inside it.
        std::vector<int> outer;
        for (int m : members) {
            const cv::Rect& c = characters[std::size_t(m)];
            const bool inside = std::any_of(members.begin(), members.end(), [&](int other) {
                const cv::Rect& o = characters[std::size_t(other)];
                return other != m && (c & o) == c && o.area() > c.area();
            });
            if (!inside)
                outer.push_back(m);
        }
        const int count = int(outer.size());
        if (count < 2 || count > kMostCharacters)
            continue;
        cv::Rect all = characters[std::size_t(members.front())];
        for (int m : members)
            all |= characters[std::size_t(m)];
        double sum = 0, squares = 0;
        for (int m : outer) {
            const cv::Rect& c = characters[std::size_t(m)];
            sum += c.height;
            squares += double(c.height) * c.height;
        }
        const double mean = sum / count;
        const double spread = std::sqrt(std::max(0.0, squares / count - mean * mean)) / mean;
        if (spread > kHeightSpread || all.width < 0.9 * mean * std::min(count, 2))
            continue;
        std::vector<cv::Rect> boxes;
        for (int m : outer)
            boxes.push_back(characters[std::size_t(m)]);
        candidates.push_back({all, count, mean, boxes});
    }
    std::vector<QRect> found;
    for (const Line& line : candidates) {
        if (line.count < m_options.fewestCharacters || separation(picture, line.characters, line.height) < kSeparation)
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
    return found;
}
