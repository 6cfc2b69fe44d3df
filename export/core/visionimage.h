#pragma once
// QImage to and from OpenCV for the still's vision code (registration and combination); the
// only place the two meet for it. Any thread.

#include <QImage>

#include <opencv2/core.hpp>

namespace vision {

// Luma as 32-bit floats 0..255.
cv::Mat GrayFloat(const QImage& image);
// Blue, green, red as 32-bit floats 0..255.
cv::Mat ColourFloat(const QImage& image);
// Floats 0..255 (three channels, blue first) rounded and clipped into an RGB888 image.
QImage ToImage(const cv::Mat& colourFloat);

} // namespace vision
