#include "videosurface.h"

#include "fullscreenhost.h"
#include "glvideoview.h"
#include "videofit.h"
#include "zoombadge.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

VideoSurface::VideoSurface(QWidget* target, bool gpu)
    : QWidget(target)
{
    if (gpu) {
        // First child, so that notes laid over the surface stay above it.
        m_gl = new GlVideoView(this);
        connect(m_gl, &GlVideoView::framePainted, this, &VideoSurface::countPaint);
    }
    // Every pixel is painted by the frame (or black), so nothing needs erasing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_host = new FullScreenHost(this, target);
    m_badge = new ZoomBadge(this);
}

QWidget* VideoSurface::target() const
{
    return m_host->Target();
}

bool VideoSurface::isFullScreenSurface() const
{
    return m_host->IsActive();
}

void VideoSurface::enterFullScreen()
{
    m_host->Enter();
}

void VideoSurface::leaveFullScreen()
{
    m_host->Leave();
}

void VideoSurface::setFrame(const VideoFrame& frame)
{
    const bool sameSize = frame.size() == m_frame.size();
    m_frame = frame;
    ++m_frameSerial;
    if (m_gl) {
        m_gl->setFrame(frame, pictureRect());
        return;
    }
    // Only the picture changes; the bars are drawn when the surface is exposed.
    if (sameSize && !frame.isNull())
        update(pictureRect());
    else
        update();
}

void VideoSurface::setVideoGeometry(QSize native, int parNumerator, int parDenominator)
{
    if (native == m_nativeSize && parNumerator == m_parNumerator && parDenominator == m_parDenominator)
        return;
    m_nativeSize = native;
    m_parNumerator = parNumerator;
    m_parDenominator = parDenominator;
    if (m_gl)
        m_gl->setPictureRect(pictureRect());
    m_badge->showView(m_view, pictureRect(), m_pixelsShown);
    update();
}

void VideoSurface::setMirrored(bool on)
{
    if (on == m_mirrored)
        return;
    m_mirrored = on;
    if (m_gl) {
        m_gl->setMirrored(on);
        m_gl->setSource(sourceRect({1.0, 1.0}), m_pixelsShown);
    }
    update();
}

void VideoSurface::setView(const PictureView& view)
{
    if (view == m_view)
        return;
    m_view = view;
    if (m_gl)
        m_gl->setSource(sourceRect({1.0, 1.0}), m_pixelsShown);
    m_badge->showView(m_view, pictureRect(), m_pixelsShown);
    update();
    emit viewChanged();
}

void VideoSurface::setPixelsShown(bool on)
{
    if (on == m_pixelsShown)
        return;
    m_pixelsShown = on;
    if (m_gl)
        m_gl->setSource(sourceRect({1.0, 1.0}), m_pixelsShown);
    m_badge->showView(m_view, pictureRect(), m_pixelsShown);
    update();
    emit viewChanged();
}

QRectF VideoSurface::sourceRect(QSizeF frame) const
{
    QRectF shown = m_view.VisibleIn(frame);
    if (m_mirrored)
        shown.moveLeft(frame.width() - shown.right());
    return shown;
}

QImage VideoSurface::shownPart(const QImage& nativeFrame) const
{
    if (!m_view.IsZoomed() || nativeFrame.isNull())
        return nativeFrame;
    // The snapshot is not mirrored (as the whole frame's is not): the shown
    // part of the frame as recorded.
    QRectF part = m_view.VisibleIn(nativeFrame.size());
    if (m_mirrored)
        part.moveLeft(nativeFrame.width() - part.right());
    QImage shown(nativeFrame.size(), QImage::Format_RGB32);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !m_pixelsShown);
    painter.drawImage(QRectF(shown.rect()), nativeFrame, part);
    return shown;
}

QRect VideoSurface::pictureRect() const
{
    if (!m_nativeSize.isEmpty())
        return FitVideo(size(), m_nativeSize, m_parNumerator, m_parDenominator);
    return FitVideo(size(), m_frame.size());
}

void VideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_gl) {
        m_gl->setGeometry(rect());
        m_gl->setPictureRect(pictureRect());
    }
    m_badge->showView(m_view, pictureRect(), m_pixelsShown);
    emit resized();
}

void VideoSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect picture = pictureRect();
    if (m_gl) {
        // Covered by the GL view but for the moment before it first draws.
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    const QImage& image = m_frame.image();
    if (image.isNull() || picture.isEmpty()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    const QRegion bars = event->region().subtracted(picture);
    for (const QRect& bar : bars)
        painter.fillRect(bar, Qt::black);
    if (m_mirrored) {
        // Turned about the picture's vertical middle.
        painter.translate(2 * picture.x() + picture.width(), 0);
        painter.scale(-1, 1);
    }
    // GStreamer delivers frames at the picture's size: a plain copy. A frame of
    // another size (the still of a paused engine after a resize, or the native
    // frame of an enlarged view) is smoothed, or drawn in blocks when asked.
    if (m_view.IsZoomed()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !m_pixelsShown);
        QRectF part = m_view.VisibleIn(image.size());
        // The painter is turned already: the mirrored part of the frame.
        if (m_mirrored)
            part.moveLeft(image.width() - part.right());
        painter.drawImage(QRectF(picture), image, part);
    } else if (image.size() == picture.size()) {
        painter.drawImage(picture.topLeft(), image);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture, image);
    }
    countPaint();
}

void VideoSurface::countPaint()
{
    ++m_framesPainted;
    if (std::exchange(m_paintedSerial, m_frameSerial) != m_frameSerial)
        ++m_framesShown;
}
