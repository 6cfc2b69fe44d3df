#include "multiframestill.h"

#include "frameregistration.h"
#include "visionimage.h"

#include <opencv2/core/version.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The frame's content at region moved by shift, on a grid `scale` times finer. A pixel's centre
// (u + 0.5) / scale - 0.5 of the region, as a bicubic resize places it.
cv::Mat resampled(const cv::Mat& colour, QRect region, QPointF shift, int scale)
{
    const double s = scale;
    const cv::Mat inverse = (cv::Mat_<double>(2, 3) << 1 / s, 0, 0.5 / s - 0.5 + region.x() + shift.x(), 0, 1 / s,
                             0.5 / s - 0.5 + region.y() + shift.y());
    cv::Mat out;
    cv::warpAffine(colour, out, inverse, cv::Size(region.width() * scale, region.height() * scale),
                   cv::INTER_CUBIC | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    return out;
}

// Per pixel and channel: the mean without the highest and lowest value from five layers on, the
// median of three or four, the mean of fewer.
cv::Mat robustMean(const std::vector<cv::Mat>& layers)
{
    const std::size_t n = layers.size();
    cv::Mat out(layers.front().size(), CV_32FC3);
    const int values = out.rows * out.cols * 3;
    std::vector<const float*> in(n);
    for (std::size_t i = 0; i < n; ++i)
        in[i] = layers[i].ptr<float>();
    float* dst = out.ptr<float>();
    std::vector<float> v(n);
    for (int k = 0; k < values; ++k) {
        if (n >= 5) {
            // The sum less the two extremes: no sort needed.
            double sum = 0;
            float lowest = in[0][k], highest = in[0][k];
            for (std::size_t i = 0; i < n; ++i) {
                const float x = in[i][k];
                sum += x;
                lowest = std::min(lowest, x);
                highest = std::max(highest, x);
            }
            dst[k] = float((sum - lowest - highest) / double(n - 2));
            continue;
        }
        for (std::size_t i = 0; i < n; ++i)
            v[i] = in[i][k];
        if (n >= 3) {
            std::sort(v.begin(), v.end());
            dst[k] = n == 3 ? v[1] : 0.5f * (v[1] + v[2]);
        } else {
            double sum = 0;
            for (float x : v)
                sum += x;
            dst[k] = float(sum / double(n));
        }
    }
    return out;
}

// Adds each pixel u of a low image (three float channels) at the place s u + offset of a grid s
// times finer, shared bilinearly among the four pixels around it; what falls outside is dropped.
void splatInto(cv::Mat& fine, const cv::Mat& low, int s, double offsetX, double offsetY)
{
    const double fx = offsetX - std::floor(offsetX);
    const double fy = offsetY - std::floor(offsetY);
    const int ox = int(std::floor(offsetX));
    const int oy = int(std::floor(offsetY));
    const float w00 = float((1 - fx) * (1 - fy)), w10 = float(fx * (1 - fy)), w01 = float((1 - fx) * fy),
                w11 = float(fx * fy);
    const float weights[2][2] = {{w00, w10}, {w01, w11}};
    for (int v = 0; v < low.rows; ++v) {
        const float* in = low.ptr<float>(v);
        for (int dy = 0; dy < 2; ++dy) {
            const int y = s * v + oy + dy;
            if (y < 0 || y >= fine.rows)
                continue;
            float* out = fine.ptr<float>(y);
            for (int u = 0; u < low.cols; ++u) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = s * u + ox + dx;
                    if (x < 0 || x >= fine.cols)
                        continue;
                    const float w = weights[dy][dx];
                    out[3 * x] += w * in[3 * u];
                    out[3 * x + 1] += w * in[3 * u + 1];
                    out[3 * x + 2] += w * in[3 * u + 2];
                }
            }
        }
    }
}

// Iterative back-projection: the still is corrected until each used frame, seen through the
// sensor (the still moved by that frame's shift and averaged over each pixel's area), matches
// what that frame recorded. Each frame is compared at its own pixels, where its sub-pixel shift
// puts them: the differences among the frames' places are the detail a single frame lacks.
cv::Mat backProject(cv::Mat still, const std::vector<StillFrameInput>& frames, const std::vector<StillFrameStep>& steps,
                    int reference, const cv::Mat& momentColour, QRect region, const StillOptions& options)
{
    const int s = options.scale;
    struct Seen {
        cv::Mat recorded;   // the frame's pixels where the object lies, at whole pixels
        QPointF residual;   // the shift's part below a pixel
    };
    std::vector<Seen> seen;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!steps[i].used)
            continue;
        const cv::Mat colour = int(i) == reference ? momentColour : vision::ColourFloat(frames[i].image);
        const int dx = int(std::lround(steps[i].shift.x()));
        const int dy = int(std::lround(steps[i].shift.y()));
        const cv::Rect at(region.x() + dx, region.y() + dy, region.width(), region.height());
        if ((at & cv::Rect(0, 0, colour.cols, colour.rows)) != at)
            continue;  // too near the frame's edge to compare whole
        seen.push_back({colour(at).clone(), QPointF(steps[i].shift.x() - dx, steps[i].shift.y() - dy)});
    }
    if (seen.size() < 2)
        return still;
    const cv::Size low(region.width(), region.height());
    std::vector<cv::Mat> errors(seen.size());
    for (int round = 0; round < options.backProjections; ++round) {
        // The sensor's average over each pixel's area, once for all frames: a box of s x s with its
        // corner on the pixel. A translation commutes with the box, so each frame then only samples
        // it at its own places, on its small grid, instead of moving the whole still.
        cv::Mat area;
        cv::boxFilter(still, area, -1, cv::Size(s, s), cv::Point(0, 0), true, cv::BORDER_REPLICATE);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            // simulated(u) = area(s u - s residual): the still moved by the frame's shift, as its
            // pixels saw it.
            const Seen& frame = seen[i];
            const cv::Mat sample =
                (cv::Mat_<double>(2, 3) << s, 0, -s * frame.residual.x(), 0, s, -s * frame.residual.y());
            cv::Mat simulated;
            cv::warpAffine(area, simulated, sample, low, cv::INTER_CUBIC | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
            errors[i] = frame.recorded - simulated;
        }
        // Each difference spread back over its pixel's area where the frame's shift puts it: every
        // low pixel splatted bilinearly at its place, then one box over all frames together (the
        // spreading and the move commute as the sampling does).
        cv::Mat splat = cv::Mat::zeros(still.size(), CV_32FC3);
        for (std::size_t i = 0; i < seen.size(); ++i)
            splatInto(splat, errors[i], s, -s * seen[i].residual.x(), -s * seen[i].residual.y());
        cv::Mat correction;
        cv::boxFilter(splat, correction, -1, cv::Size(s, s), cv::Point(s - 1, s - 1), false, cv::BORDER_CONSTANT);
        cv::GaussianBlur(correction, correction, cv::Size(), 0.5 * s);
        cv::scaleAdd(correction, options.backProjectionStep / double(seen.size()), still, still);
    }
    return still;
}

std::string fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

int MultiFrameStill::MarginFor(QRect region)
{
    // Room for a slow drift or a shaking camera over half a second, never less than 16 px.
    return std::max(16, std::max(region.width(), region.height()) / 3);
}

StillResult MultiFrameStill::Make(const std::vector<StillFrameInput>& frames, int reference, const StillOptions& options)
{
    StillResult result;
    if (reference < 0 || reference >= int(frames.size())) {
        result.error = "there is no frame at that moment";
        return result;
    }
    const QImage& moment = frames[std::size_t(reference)].image;
    const QRect region = options.region;
    if (region.isEmpty() || !moment.rect().contains(region)) {
        result.error = "the region lies outside the picture";
        return result;
    }
    if (options.scale < 1 || options.scale > 4) {
        result.error = "the scale goes from 1 to 4";
        return result;
    }
    const int margin = options.margin > 0 ? options.margin : MarginFor(region);
    const cv::Mat momentColour = vision::ColourFloat(moment);
    result.plain = vision::ToImage(resampled(momentColour, region, {0, 0}, options.scale));

    result.steps.resize(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        result.steps[i].seconds = frames[i].seconds;
    StillFrameStep& own = result.steps[std::size_t(reference)];
    own.reference = true;
    own.used = true;
    own.correlation = 1;

    // Outward from the moment, each frame sought where its neighbour nearer the moment found the
    // object: a steady drift stays within the search however far it goes in all.
    const bool tooSmall = region.width() < 8 || region.height() < 8;
    for (int direction : {-1, +1}) {
        QPointF expected(0, 0);
        for (int i = reference + direction; i >= 0 && i < int(frames.size()); i += direction) {
            StillFrameStep& step = result.steps[std::size_t(i)];
            if (tooSmall) {
                step.leftOutBecause = "the region is too small to register (under 8 px)";
                continue;
            }
            const FrameShift found = FrameRegistration::Find(moment, region, frames[std::size_t(i)].image, expected, margin);
            step.correlation = found.correlation;
            if (!found.found) {
                step.leftOutBecause = "did not register (no match converged within " + std::to_string(margin) + " px)";
                continue;
            }
            step.shift = found.shift;
            if (found.correlation < options.minCorrelation) {
                step.leftOutBecause = "matches the region too poorly (correlation " + fixed(found.correlation, 2)
                    + " < " + fixed(options.minCorrelation, 2) + "): another scene, blur or cover";
                continue;
            }
            step.used = true;
            expected = found.shift;
        }
    }

    std::vector<cv::Mat> layers;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        StillFrameStep& step = result.steps[i];
        if (!step.used)
            continue;
        const cv::Mat colour = int(i) == reference ? momentColour : vision::ColourFloat(frames[i].image);
        layers.push_back(resampled(colour, region, step.shift, options.scale));
        ++result.used;
    }
    cv::Mat combined = robustMean(layers);
    if (options.backProjections > 0 && layers.size() > 1 && options.scale > 1)
        combined = backProject(combined, frames, result.steps, reference, momentColour, region, options);
    const double sigma = 0.5 * options.scale;
    if (options.sharpenAmount > 0 && layers.size() > 1) {
        // The average of several frames is softer than one: an unsharp mask gives back the edges
        // without bringing back the noise the average took away.
        cv::Mat soft;
        cv::GaussianBlur(combined, soft, cv::Size(), sigma);
        cv::addWeighted(combined, 1 + options.sharpenAmount, soft, -options.sharpenAmount, 0, combined);
    }
    result.still = vision::ToImage(combined);

    result.method = "Each frame registered on the region of the moment's frame by its own content (translation): "
                    "normalised cross-correlation within "
        + std::to_string(margin)
        + " px of the neighbouring frame's place, refined to a fraction of a pixel by the enhanced correlation "
          "coefficient (OpenCV "
        + std::string(CV_VERSION) + " findTransformECC); frames whose correlation stays under "
        + fixed(options.minCorrelation, 2) + " left out. Each used frame resampled bicubically at its shift onto a grid "
        + std::to_string(options.scale)
        + " times finer; combined per pixel by the mean without the highest and lowest value (five frames or more), "
          "the median (three or four); "
        + (options.backProjections > 0 && layers.size() > 1 && options.scale > 1
               ? "then " + std::to_string(options.backProjections)
                     + " rounds of iterative back-projection (each frame's pixels compared with the still moved by "
                       "its shift and averaged over the pixel's area, the differences spread back, smoothed by a "
                       "Gaussian of sigma "
                     + fixed(0.5 * options.scale, 1) + " px, step " + fixed(options.backProjectionStep, 1) + ")"
               : std::string("no back-projection"))
        + (options.sharpenAmount > 0 && layers.size() > 1
               ? "; then an unsharp mask (Gaussian sigma " + fixed(sigma, 1) + " px of the still, amount "
                     + fixed(options.sharpenAmount, 2) + ")."
               : std::string("; no sharpening."));
    return result;
}
