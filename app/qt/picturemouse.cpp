/*
 * Filters the video area's mouse events: double clicks, presses, releases and moves each take a
 * separate path below. A press records its point and, outside full screen, starts the dragger. A
 * release close to that point, while several cameras show, arms a single-shot timer that hands the
 * point to ClickOnPicture. A left double click stops that timer first, so it never runs for either
 * half of a double click.
 */
#include "picturemouse.h"

#include "playbacksession.h"
#include "windowdragger.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

PictureMouse::PictureMouse(QWidget* videoArea, QWidget* window, WindowDragger& dragger, PlaybackSession& session)
    : QObject(videoArea), m_videoArea(videoArea), m_window(window), m_dragger(dragger), m_session(session)
{
    m_insetClick.setSingleShot(true);
    // The timer waits one double-click interval, so a second click's double-click event arrives
    // first and stops it.
    m_insetClick.setInterval(QApplication::doubleClickInterval());
    connect(&m_insetClick, &QTimer::timeout, this,
            [this] { m_session.Pictures().ClickOnPicture(m_clickAt, m_videoArea->size()); });
    videoArea->installEventFilter(this);
}

bool PictureMouse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_videoArea)
        return false;
    // With no query set, the picture counts as not full screen.
    const bool fullScreen = m_fullScreen && m_fullScreen();
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_insetClick.stop();
            emit fullScreenToggled();
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressAt = mouse->position();
            if (!fullScreen)
                m_dragger.Press(mouse->globalPosition().toPoint());
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_session.Pictures().ShowsSeveralCameras()
            && (mouse->position() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
            m_clickAt = mouse->position();
            m_insetClick.start();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The move is consumed only when the dragger reports that it handled it.
        if (!fullScreen && m_dragger.Move(m_window, mouse->globalPosition().toPoint(), mouse->buttons()))
            return true;
        break;
    }
    default:
        break;
    }
    return false;
}
