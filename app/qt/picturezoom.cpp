/*
 * Turns Ctrl+wheel, left presses, moves, releases and double clicks on the video area, as well as
 * key commands, into view changes on the session's visible VideoSurfaces. Points arrive in
 * video-area coordinates, and onSurface maps them onto a surface. SurfaceAt resolves a point to a
 * surface. keyTarget picks a surface for the keys, which carry no position. A pan lives in
 * m_panning and m_panFrom from a press on a zoomed picture until the left release. m_pixels
 * reaches every surface on its toggle, and each surface that is zoomed.
 */
#include "picturezoom.h"

#include "capturepictures.h"
#include "keytable.h"
#include "playbacksession.h"
#include "videosurface.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {
// A notch of 120 gives one step; a touchpad delta of 30 gives 0.25.
constexpr double kWheelNotch = 120.0;  // eighths of a degree
// On a picture 800 wide, each press pans 80 pixels.
constexpr double kKeyPanShare = 0.1;   // of the picture's width or height per press
} // namespace

PictureZoom::PictureZoom(QWidget* videoArea, PlaybackSession& session)
    : QObject(videoArea), m_videoArea(videoArea), m_session(session)
{
    // Installed last, so it sees the wheel and a drag before the seek by
    // wheel and the window's drag do.
    videoArea->installEventFilter(this);
}

std::vector<VideoSurface*> PictureZoom::surfaces() const
{
    std::vector<VideoSurface*> found;
    for (QWidget* widget : m_session.Pictures().Surfaces()) {
        // Hidden surfaces and widgets that are not VideoSurfaces are left out, so nothing here
        // hits or zooms them.
        if (auto* surface = qobject_cast<VideoSurface*>(widget); surface && surface->isVisible())
            found.push_back(surface);
    }
    return found;
}

QPointF PictureZoom::onSurface(VideoSurface* surface, QPointF areaPoint) const
{
    QWidget* window = surface->window();
    // A zero-sized area skips the scaling, which would divide by zero, and maps through global
    // coordinates instead.
    if (window != m_videoArea->window() && m_videoArea->width() > 0 && m_videoArea->height() > 0) {
        // Full screen: the host hands on the area's point scaled from its window.
        const QPointF onWindow(areaPoint.x() * window->width() / m_videoArea->width(),
                               areaPoint.y() * window->height() / m_videoArea->height());
        return surface->mapFrom(window, onWindow);
    }
    return surface->mapFromGlobal(m_videoArea->mapToGlobal(areaPoint));
}

VideoSurface* PictureZoom::SurfaceAt(QPointF areaPoint) const
{
    // Insets lie over the large picture: the smallest picture holding the point.
    VideoSurface* best = nullptr;
    qint64 bestArea = 0;
    for (VideoSurface* surface : surfaces()) {
        const QRect picture = surface->pictureRect();
        if (!picture.contains(onSurface(surface, areaPoint).toPoint()))
            continue;
        // The product is taken in 64 bits so large pictures cannot overflow int.
        const qint64 area = qint64(picture.width()) * picture.height();
        // On equal areas, the first surface found is kept.
        if (!best || area < bestArea) {
            best = surface;
            bestArea = area;
        }
    }
    return best;
}

VideoSurface* PictureZoom::keyTarget() const
{
    const QPointF pointer = m_videoArea->mapFromGlobal(QCursor::pos());
    if (m_videoArea->rect().contains(pointer.toPoint()))
        if (VideoSurface* under = SurfaceAt(pointer))
            return under;
    VideoSurface* largest = nullptr;
    // Starting at -1 lets a picture of zero area still be chosen when it is the only one.
    qint64 largestArea = -1;
    for (VideoSurface* surface : surfaces()) {
        const qint64 area = qint64(surface->pictureRect().width()) * surface->pictureRect().height();
        if (area > largestArea) {
            largest = surface;
            largestArea = area;
        }
    }
    return largest;
}

void PictureZoom::zoomBy(VideoSurface* surface, double notches, QPointF surfacePoint)
{
    PictureView view = surface->view();
    view.ZoomBySteps(notches, surfacePoint, QRectF(surface->pictureRect()));
    // The pixel setting goes on before the view, so a surface shown after the last toggle still
    // matches it.
    surface->setPixelsShown(m_pixels);
    surface->setView(view);
}

bool PictureZoom::Command(int id)
{
    using namespace PlayerKeyCommand;
    if (id == kTogglePixels) {
        m_pixels = !m_pixels;
        for (VideoSurface* surface : surfaces())
            surface->setPixelsShown(m_pixels);
        return true;
    }
    VideoSurface* surface = keyTarget();
    // Zoom and pan keys with no picture count as handled, so they go no further; any other id
    // returns false.
    if (!surface)
        return id == kZoomIn || id == kZoomOut || id == kZoomReset || id == kPanLeft || id == kPanRight
               || id == kPanUp || id == kPanDown;
    const QRectF picture(surface->pictureRect());
    PictureView view = surface->view();
    switch (id) {
    // zoomBy sets the view itself, so these cases return rather than reach the setView below.
    case kZoomIn: zoomBy(surface, 1, picture.center()); return true;
    case kZoomOut: zoomBy(surface, -1, picture.center()); return true;
    case kZoomReset: view.Reset(); break;
    // The keys move the view, as the arrows move a map: the content goes the other way.
    case kPanLeft: view.PanBy({kKeyPanShare * picture.width(), 0}, picture); break;
    // On a picture 800 wide, PanRight gives PanBy(-80, 0).
    case kPanRight: view.PanBy({-kKeyPanShare * picture.width(), 0}, picture); break;
    case kPanUp: view.PanBy({0, kKeyPanShare * picture.height()}, picture); break;
    case kPanDown: view.PanBy({0, -kKeyPanShare * picture.height()}, picture); break;
    default: return false;
    }
    surface->setView(view);
    return true;
}

bool PictureZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_videoArea)
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl the wheel passes on to the seek by wheel.
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        VideoSurface* surface = SurfaceAt(wheel->position());
        if (!surface)
            return true;
        // Touchpads send fractions of a notch: each a fraction of a step.
        zoomBy(surface, wheel->angleDelta().y() / kWheelNotch, onSurface(surface, wheel->position()));
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        VideoSurface* surface = SurfaceAt(mouse->position());
        // A press on an unzoomed picture passes on to the window drag and the inset click.
        if (!surface || !surface->view().IsZoomed())
            return false;
        m_panning = surface;
        m_panFrom = onSurface(surface, mouse->position());
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_panning || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF at = onSurface(m_panning, mouse->position());
        PictureView view = m_panning->view();
        // Each move pans by its own step only: from (100,100) to (110,95) the pan is (10,-5), and
        // m_panFrom then becomes (110,95).
        view.PanBy(at - m_panFrom, QRectF(m_panning->pictureRect()));
        m_panning->setView(view);
        m_panFrom = at;
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Consuming the release that ends a pan keeps the inset click from firing after it.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_panning) {
            m_panning = nullptr;
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        VideoSurface* surface = mouse->button() == Qt::LeftButton ? SurfaceAt(mouse->position()) : nullptr;
        if (!surface || !surface->view().IsZoomed())
            return false;
        // Back to the whole picture; only a double click at 1x means full screen.
        m_panning = nullptr;
        surface->setView({});
        return true;
    }
    default:
        return false;
    }
}
