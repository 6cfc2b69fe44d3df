/*
 * Lets drawing code paint with a QImage onto a raw planar YUV GStreamer frame. The constructor
 * widens the asked rectangle to even places inside the frame and builds two converters between its
 * YUV layout and an RGBx picture of that size. Paint copies the rectangle into a scratch buffer,
 * unless it is the whole frame, converts it to the picture, and runs the draw callback. It then
 * converts the picture back and copies the rectangle into the frame. The converters are built
 * once, so every frame painted must match the info given. A failed setup leaves m_rect empty, and
 * Paint then returns false.
 */
#include "rawframepainter.h"

#include <algorithm>
#include <cstring>

namespace {

// Same byte order as GST_VIDEO_FORMAT_RGBx, four bytes to a pixel.
constexpr QImage::Format kPictureFormat = QImage::Format_RGBX8888;

// bytes laid out as info, as a frame mapped for reading and writing, or false.
bool MapBytes(guint8* bytes, gsize size, const GstVideoInfo& info, GstVideoFrame* frame)
{
    // Wraps the bytes without copying and with no destroy call, so the caller's bytes must outlive
    // the mapped frame.
    GstBuffer* buffer = gst_buffer_new_wrapped_full(GstMemoryFlags(0), bytes, size, 0, size, nullptr, nullptr);
    // The frame keeps its own reference to the buffer while mapped.
    const bool mapped = gst_video_frame_map(frame, &info, buffer, GstMapFlags(GST_MAP_READ | GST_MAP_WRITE));
    // Drops the creation reference; when the map failed, this frees the wrapper.
    gst_buffer_unref(buffer);
    return mapped;
}

// Copies rect of frame into region (toRegion) or back, plane by plane; rect lies on even places.
void CopyRect(GstVideoFrame* frame, GstVideoFrame* region, const QRect& rect, bool toRegion)
{
    const GstVideoFormatInfo* format = frame->info.finfo;
    for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(frame); ++plane) {
        // A subsampled plane's place is scaled down; for I420 chroma, x 10 becomes 5. Even places
        // keep this exact.
        const int x = GST_VIDEO_SUB_SCALE(GST_VIDEO_FORMAT_INFO_W_SUB(format, plane), rect.x());
        const int y = GST_VIDEO_SUB_SCALE(GST_VIDEO_FORMAT_INFO_H_SUB(format, plane), rect.y());
        const int pixelBytes = GST_VIDEO_FRAME_COMP_PSTRIDE(frame, plane);
        const int rowBytes = GST_VIDEO_FRAME_COMP_WIDTH(region, plane) * pixelBytes;
        const int frameStride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, plane);
        const int regionStride = GST_VIDEO_FRAME_PLANE_STRIDE(region, plane);
        auto* framePixels = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(frame, plane)) + gsize(y) * frameStride
            + gsize(x) * pixelBytes;
        auto* regionPixels = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(region, plane));
        // The region's component width and height give the plane's row length and count.
        for (int row = 0; row < GST_VIDEO_FRAME_COMP_HEIGHT(region, plane); ++row) {
            guint8* inFrame = framePixels + gsize(row) * frameStride;
            guint8* inRegion = regionPixels + gsize(row) * regionStride;
            std::memcpy(toRegion ? inRegion : inFrame, toRegion ? inFrame : inRegion, gsize(rowBytes));
        }
    }
}

// An info of format's layout at size, with info's rate, scan and colours, as the converter pairs them.
GstVideoInfo Like(const GstVideoInfo& info, GstVideoFormat format, QSize size)
{
    GstVideoInfo like;
    gst_video_info_set_format(&like, format, guint(size.width()), guint(size.height()));
    GST_VIDEO_INFO_FPS_N(&like) = GST_VIDEO_INFO_FPS_N(&info);
    GST_VIDEO_INFO_FPS_D(&like) = GST_VIDEO_INFO_FPS_D(&info);
    GST_VIDEO_INFO_INTERLACE_MODE(&like) = GST_VIDEO_INFO_INTERLACE_MODE(&info);
    // Only a YUV layout takes the source's colorimetry and chroma siting. The RGBx layout keeps
    // what gst_video_info_set_format gives it.
    if (GST_VIDEO_FORMAT_INFO_IS_YUV(like.finfo)) {
        like.colorimetry = info.colorimetry;
        like.chroma_site = info.chroma_site;
    }
    return like;
}

}  // namespace

RawFramePainter::RawFramePainter(const GstVideoInfo& info, QRect rect, unsigned threads)
{
    gst_video_info_init(&m_regionInfo);
    gst_video_info_init(&m_pictureInfo);
    // Planar YUV, one component to a plane (I420, Y42B, Y444): rows of a rectangle copy plainly.
    const GstVideoFormatInfo* format = info.finfo;
    // Formats whose components share a plane, such as NV12 (three components in two planes), are
    // refused.
    if (!format || !GST_VIDEO_FORMAT_INFO_IS_YUV(format)
        || GST_VIDEO_FORMAT_INFO_N_PLANES(format) != GST_VIDEO_FORMAT_INFO_N_COMPONENTS(format))
        return;
    const QRect frame(0, 0, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    rect = rect.intersected(frame);
    if (rect.isEmpty())
        return;
    // Out to even places, then back inside the frame (whose own size may be odd).
    const int left = rect.left() & ~1;
    const int top = rect.top() & ~1;
    const int right = std::min(frame.width(), (rect.right() + 2) & ~1);
    const int bottom = std::min(frame.height(), (rect.bottom() + 2) & ~1);
    const QRect even(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // For the whole frame, the converters work on the frame itself with no scratch copy.
    m_wholeFrame = even == frame;

    m_picture = QImage(even.size(), kPictureFormat);
    m_pictureInfo = Like(info, GST_VIDEO_FORMAT_RGBx, even.size());
    // The converter writes rows at QImage's stride, straight into m_picture.
    GST_VIDEO_INFO_PLANE_STRIDE(&m_pictureInfo, 0) = gint(m_picture.bytesPerLine());
    GST_VIDEO_INFO_SIZE(&m_pictureInfo) = gsize(m_picture.sizeInBytes());
    const GstVideoInfo* yuv = &info;
    if (!m_wholeFrame) {
        m_regionInfo = Like(info, GST_VIDEO_INFO_FORMAT(&info), even.size());
        m_region.resize(GST_VIDEO_INFO_SIZE(&m_regionInfo));
        yuv = &m_regionInfo;
    }
    // Each converter takes its config structure, so each gets a fresh one.
    const auto config = [threads] {
        return gst_structure_new("config", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, threads, nullptr);
    };
    m_toPicture = gst_video_converter_new(const_cast<GstVideoInfo*>(yuv), &m_pictureInfo, config());
    m_toFrame = gst_video_converter_new(&m_pictureInfo, const_cast<GstVideoInfo*>(yuv), config());
    // If either converter failed, m_rect stays empty.
    if (m_toPicture && m_toFrame)
        m_rect = even;
}

RawFramePainter::~RawFramePainter()
{
    if (m_toPicture)
        gst_video_converter_free(m_toPicture);
    if (m_toFrame)
        gst_video_converter_free(m_toFrame);
}

bool RawFramePainter::Paint(GstVideoFrame* frame, const std::function<void(QImage& picture)>& draw)
{
    if (m_rect.isEmpty())
        return false;
    GstVideoFrame region;
    GstVideoFrame* yuv = frame;
    if (!m_wholeFrame) {
        if (!MapBytes(m_region.data(), m_region.size(), m_regionInfo, &region))
            return false;
        // The rectangle's pixels must be in the region before they are converted.
        CopyRect(frame, &region, m_rect, true);
        yuv = &region;
    }
    // Copies the region back only when painted, and unmaps the region on every path after it was
    // mapped.
    const auto done = [&](bool painted) {
        if (!m_wholeFrame) {
            if (painted)
                CopyRect(frame, &region, m_rect, false);
            gst_video_frame_unmap(&region);
        }
        return painted;
    };
    GstVideoFrame picture;
    if (!MapBytes(m_picture.bits(), gsize(m_picture.sizeInBytes()), m_pictureInfo, &picture))
        return done(false);
    gst_video_converter_frame(m_toPicture, yuv, &picture);
    // The picture is unmapped before drawing, so draw works on the QImage's memory alone.
    gst_video_frame_unmap(&picture);

    draw(m_picture);
    // draw may replace the image. A different size cannot go back, and a different format is
    // converted.
    if (m_picture.size() != m_rect.size())
        return done(false);
    if (m_picture.format() != kPictureFormat)
        m_picture.convertTo(kPictureFormat);
    // The map assumes m_pictureInfo's stride, so a picture laid out otherwise is refused.
    if (m_picture.bytesPerLine() != GST_VIDEO_INFO_PLANE_STRIDE(&m_pictureInfo, 0)
        || !MapBytes(m_picture.bits(), gsize(m_picture.sizeInBytes()), m_pictureInfo, &picture))
        return done(false);
    // Writes into the region, or straight into the frame when it is the whole frame.
    gst_video_converter_frame(m_toFrame, &picture, yuv);
    gst_video_frame_unmap(&picture);
    return done(true);
}
