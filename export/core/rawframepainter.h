#pragma once
// Draws with QPainter on a rectangle of a raw video frame kept in the decoder's own format
// (I420): only the rectangle is converted to RGBx, drawn on and converted back, so the rest of
// the picture keeps the decoder's bytes and a frame with a small panel on it costs no full
// colour conversion. Both ways are GStreamer's video converter with the frame's colorimetry, so
// they undo each other up to rounding. Made and used on the phone copy's thread; part of the
// exporter's media code, so GStreamer types appear here.

#include <QImage>
#include <QRect>

#include <gst/video/video.h>

#include <functional>
#include <vector>

class RawFramePainter {
public:
    // Paints rect of frames that info describes: rect is widened to even places (a 4:2:0 chroma
    // sample covers 2x2 pixels) and held inside the frame. threads: for each conversion.
    RawFramePainter(const GstVideoInfo& info, QRect rect, unsigned threads = 1);
    ~RawFramePainter();
    RawFramePainter(const RawFramePainter&) = delete;
    RawFramePainter& operator=(const RawFramePainter&) = delete;

    // The rectangle that is painted, in the frame's pixels; empty when nothing can be.
    QRect Rect() const { return m_rect; }

    // Hands draw the rectangle of frame (mapped for writing, laid out as info) as an RGBx picture
    // of the rectangle's size; draw may change it or put another picture of that size in its place.
    // The picture then goes back into the frame. False, leaving the frame as it was, when the
    // rectangle is empty or draw left a picture of another size.
    bool Paint(GstVideoFrame* frame, const std::function<void(QImage& picture)>& draw);

private:
    // The rectangle's planes are copied out of the frame and back by rows, so neither
    // conversion ever touches a pixel outside it; a whole frame is converted in place.
    bool m_wholeFrame = false;
    GstVideoInfo m_regionInfo;  // the rectangle in the frame's format
    std::vector<guint8> m_region;
    GstVideoInfo m_pictureInfo;
    QRect m_rect;
    GstVideoConverter* m_toPicture = nullptr;  // owned
    GstVideoConverter* m_toFrame = nullptr;    // owned
    QImage m_picture;
};
