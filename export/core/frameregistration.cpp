/*
 * Locates the content of a region of the reference image in another frame to a fraction of a
 * pixel. It first scores every placement of the region's grey pixels within a margin around the
 * expected offset by normalised cross-correlation. A parabola through the neighbouring scores
 * refines the best placement, and the result seeds ECC as its starting translation. The ECC result
 * is kept only within two pixels of that coarse offset; otherwise, or when ECC throws, nothing is
 * found and the coarse score is reported as the correlation.
 */
#include "frameregistration.h"

#include "visionimage.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The peak of a parabola through three samples, as an offset from the middle one (-0.5..0.5).
double parabolaPeak(double before, double at, double after)
{
    // Negative curvature means the middle sample is a maximum; flat or upward-curving samples give
    // no offset. For example, 0.8, 0.9, 0.85 gives curvature -0.15 and offset 0.5*(0.8-0.85)/-0.15
    // ≈ 0.17, toward the later sample.
    const double curvature = before - 2 * at + after;
    if (curvature >= 0)
        return 0;
    return std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
}

} // namespace

FrameShift FrameRegistration::Find(const QImage& reference, QRect region, const QImage& frame, QPointF expected,
                                   int margin)
{
    FrameShift result;
    // The region must lie inside the reference because the ROI cut below requires it, and it needs
    // at least 8 pixels a side to have anything to register.
    if (region.width() < 8 || region.height() < 8 || !reference.rect().contains(region) || frame.isNull()
        || !std::isfinite(expected.x()) || !std::isfinite(expected.y()))
        return result;
    const cv::Mat referenceGray = vision::GrayFloat(reference);
    const cv::Mat frameGray = vision::GrayFloat(frame);
    const cv::Rect templateRect(region.x(), region.y(), region.width(), region.height());
    const cv::Mat templ = referenceGray(templateRect);

    // The neighbourhood searched, held inside the frame.
    const int ex = int(std::lround(expected.x()));
    const int ey = int(std::lround(expected.y()));
    // The template's place moved by expected and grown by margin on every side. For example, a
    // 40x20 region at (100,50), expected (3,-2) and margin 16 give a 72x52 search at (87,32).
    cv::Rect search(region.x() + ex - margin, region.y() + ey - margin, region.width() + 2 * margin,
                    region.height() + 2 * margin);
    search &= cv::Rect(0, 0, frameGray.cols, frameGray.rows);
    // Once clipped at the frame's edge, the search may no longer hold the whole template, which
    // matchTemplate needs.
    if (search.width < templ.cols || search.height < templ.rows)
        return result;
    cv::Mat scores;
    cv::matchTemplate(frameGray(search), templ, scores, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
    double dx = 0;
    double dy = 0;
    // A peak on the score map's border lacks a neighbour on one side, so along that axis it stays
    // at whole pixels.
    if (at.x > 0 && at.x + 1 < scores.cols)
        dx = parabolaPeak(scores.at<float>(at.y, at.x - 1), scores.at<float>(at.y, at.x), scores.at<float>(at.y, at.x + 1));
    if (at.y > 0 && at.y + 1 < scores.rows)
        dy = parabolaPeak(scores.at<float>(at.y - 1, at.x), scores.at<float>(at.y, at.x), scores.at<float>(at.y + 1, at.x));
    // Score (0,0) puts the template's corner on the search's corner, so subtracting the region's
    // corner gives the content's shift.
    const double coarseX = search.x + at.x + dx - region.x();
    const double coarseY = search.y + at.y + dy - region.y();

    // ECC maps the template's pixels into the frame: x_frame = x_template + t.
    cv::Mat warp = (cv::Mat_<float>(2, 3) << 1, 0, float(region.x() + coarseX), 0, 1, float(region.y() + coarseY));
    double correlation = best;
    try {
        // ECC stops after at most 60 iterations or once its update falls under 1e-5, and it
        // overwrites warp with the refined translation.
        correlation = cv::findTransformECC(templ, frameGray, warp, cv::MOTION_TRANSLATION,
                                           cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 60, 1e-5),
                                           cv::noArray(), 1);
    } catch (const cv::Exception&) {
        // Not converging (a flat or vanished object): the frame does not register.
        result.correlation = best;
        return result;
    }
    // The warp's translation is where the template's corner lands in the frame; less the region's
    // corner, it is the shift.
    const double fineX = warp.at<float>(0, 2) - region.x();
    const double fineY = warp.at<float>(1, 2) - region.y();
    // ECC may slide off to another optimum on a repetitive pattern: it only refines.
    if (!std::isfinite(fineX) || !std::isfinite(fineY) || std::hypot(fineX - coarseX, fineY - coarseY) > 2.0) {
        result.correlation = best;
        return result;
    }
    result.found = true;
    result.shift = {fineX, fineY};
    result.correlation = correlation;
    return result;
}
