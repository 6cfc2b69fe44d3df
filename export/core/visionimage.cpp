/*
 * Converts between QImage and OpenCV float matrices. Input is first converted to RGB888 and
 * wrapped without copying, then cvtColor makes gray or BGR and convertTo makes 32-bit floats.
 * ToImage goes back through 8-bit BGR to RGB and copies the pixels row by row into a new QImage.
 */
#include "visionimage.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace vision {

namespace {
// keep owns the converted pixels and the returned Mat only borrows them, so the Mat is valid only
// while keep lives. bytesPerLine passes Qt's row padding as the step.
cv::Mat rgb888(const QImage& image, QImage& keep)
{
    keep = image.convertToFormat(QImage::Format_RGB888);
    return cv::Mat(keep.height(), keep.width(), CV_8UC3, const_cast<uchar*>(keep.constBits()), size_t(keep.bytesPerLine()));
}
} // namespace

cv::Mat GrayFloat(const QImage& image)
{
    QImage keep;
    const cv::Mat rgb = rgb888(image, keep);
    cv::Mat gray;
    cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
    cv::Mat out;
    gray.convertTo(out, CV_32F);
    return out;
}

cv::Mat ColourFloat(const QImage& image)
{
    QImage keep;
    const cv::Mat rgb = rgb888(image, keep);
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    cv::Mat out;
    bgr.convertTo(out, CV_32FC3);
    return out;
}

QImage ToImage(const cv::Mat& colourFloat)
{
    cv::Mat bytes;
    colourFloat.convertTo(bytes, CV_8UC3);  // rounds and saturates
    cv::Mat rgb;
    cv::cvtColor(bytes, rgb, cv::COLOR_BGR2RGB);
    QImage image(rgb.cols, rgb.rows, QImage::Format_RGB888);
    // Copied row by row because QImage rows may carry padding that the Mat's rows lack.
    for (int y = 0; y < rgb.rows; ++y)
        std::memcpy(image.scanLine(y), rgb.ptr(y), size_t(rgb.cols) * 3);
    return image;
}

} // namespace vision
