#include "platetextfinder.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

// A character's box: taller than wide or about square (a "W", "M"), never a long bar (a brick, a
// window sill); its ink fills part of the box, never all of it (a window, a tile).
constexpr double kNarrowest = 0.12;
constexpr double kWidest = 1.3;
constexpr double kThinnestInk = 0.15;
constexpr double kFullestInk = 0.9;
// Neighbours on a line: of about one height, their middles within this share of a height of each
// other (a line tilted 20 degrees moves its next character's middle some 0.25 of a height), at
// most a height apart (the gap between a plate's letters and its digits included).
constexpr double kHeightRatio = 1.4;
constexpr double kMiddles = 0.45;
constexpr double kGap = 1.0;
// A plate holds a few characters, not a row of fence posts.
constexpr int kMostCharacters = 12;
// Heights of one line's characters vary this much at most (standard deviation over mean).
constexpr double kHeightSpread = 0.2;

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

    std::vector<QRect> found;
    for (const auto& [line, members] : lines) {
        const int count = int(members.size());
        if (count < m_options.fewestCharacters || count > kMostCharacters)
            continue;
        cv::Rect all = characters[std::size_t(members.front())];
        double sum = 0, squares = 0;
        for (int m : members) {
            const cv::Rect& c = characters[std::size_t(m)];
            all |= c;
            sum += c.height;
            squares += double(c.height) * c.height;
        }
        const double mean = sum / count;
        const double spread = std::sqrt(std::max(0.0, squares / count - mean * mean)) / mean;
        if (spread > kHeightSpread || all.width < 1.5 * mean)
            continue;
        found.emplace_back(all.x, all.y, all.width, all.height);
    }
    return found;
}
