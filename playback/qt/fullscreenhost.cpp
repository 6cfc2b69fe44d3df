#include "fullscreenhost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

FullScreenHost::FullScreenHost(QWidget* widget, QWidget* target)
    : QObject(widget), m_widget(widget), m_target(target)
{
    // As a child the widget is only a picture: clicks belong to the target.
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_widget->setFocusPolicy(Qt::NoFocus);
    m_widget->installEventFilter(this);
    if (m_target) {
        m_target->installEventFilter(this);
        fillTarget();
    }
}

void FullScreenHost::fillTarget()
{
    if (m_target)
        m_widget->setGeometry(0, 0, m_target->width(), m_target->height());
}

void FullScreenHost::Enter()
{
    if (m_active)
        return;
    m_active = true;
    // Now the widget must see the input itself to pass it on; set before it
    // becomes a window, which would otherwise let all input through.
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // A window of the target's own window: a window manager keeps it above
    // that window.
    m_widget->setParent(m_target ? m_target->window() : nullptr, Qt::Window | Qt::FramelessWindowHint);
    if (QWindow* handle = m_widget->windowHandle())
        handle->setFlag(Qt::WindowTransparentForInput, false);
    m_widget->setFocusPolicy(Qt::StrongFocus);
    // Without a window manager nobody sizes a full-screen window: cover the
    // screen of the player's window ourselves.
    if (QScreen* screen = m_target ? m_target->screen() : QGuiApplication::primaryScreen())
        m_widget->setGeometry(screen->geometry());
    m_widget->showFullScreen();
    m_widget->raise();
    m_widget->activateWindow();
    m_widget->setFocus(Qt::ActiveWindowFocusReason);
}

void FullScreenHost::Leave()
{
    if (!m_active)
        return;
    m_active = false;
    // Leave the full-screen state behind with the window: a state still set
    // would make the next full screen a change to nothing.
    m_widget->setWindowState(m_widget->windowState() & ~Qt::WindowFullScreen);
    m_widget->setParent(m_target, Qt::Widget);
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Being a window made the widget native; a native child takes the
    // pointer from the window system itself unless it is told not to.
    if (QWindow* handle = m_widget->windowHandle())
        handle->setFlag(Qt::WindowTransparentForInput, true);
    m_widget->setFocusPolicy(Qt::NoFocus);
    fillTarget();
    if (m_target)
        m_widget->show();
    if (m_target && m_target->window())
        m_target->window()->activateWindow();
}

bool FullScreenHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        // The design places the picture once; following the target's size as
        // well costs nothing and keeps it whole if a layout ever moves it.
        if (event->type() == QEvent::Resize && !m_active)
            fillTarget();
        return false;
    }
    if (watched != m_widget || !m_active)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: return onPress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease: return forwardMouse(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick: return onDoubleClick(static_cast<QMouseEvent*>(event));
    // A drag pans an enlarged picture, the wheel zooms it.
    case QEvent::MouseMove:
        return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton && forwardMouse(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel: return forwardWheel(static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return forwardKey(static_cast<QKeyEvent*>(event));
    default: return false;
    }
}

bool FullScreenHost::forwardMouse(QMouseEvent* event)
{
    if (!m_target || m_widget->width() <= 0 || m_widget->height() <= 0)
        return false;
    // The same place of the picture, in the target's coordinates.
    const QPointF local(event->position().x() * m_target->width() / m_widget->width(),
                        event->position().y() * m_target->height() / m_widget->height());
    QMouseEvent forwarded(event->type(), local, m_target->mapToGlobal(local), event->button(), event->buttons(),
                          event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(m_target, &forwarded);
    // Full screen, the widget is the window under the pointer: a press it
    // left unaccepted would keep Qt from making the next one a double click,
    // and the double click is what leaves full screen.
    event->accept();
    return true;
}

bool FullScreenHost::forwardWheel(QWheelEvent* event)
{
    if (!m_target || m_widget->width() <= 0 || m_widget->height() <= 0)
        return false;
    const QPointF local(event->position().x() * m_target->width() / m_widget->width(),
                        event->position().y() * m_target->height() / m_widget->height());
    QWheelEvent forwarded(local, m_target->mapToGlobal(local), event->pixelDelta(), event->angleDelta(),
                          event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
                          event->pointingDevice());
    QCoreApplication::sendEvent(m_target, &forwarded);
    event->accept();
    return true;
}

bool FullScreenHost::onPress(QMouseEvent* event)
{
    // The window system hands a window just made presses that Qt does not
    // always pair into a double click: the second press of a pair is passed
    // on as the double click itself.
    if (event->button() == Qt::LeftButton) {
        const bool pair = m_lastPress.isValid() && m_lastPress.elapsed() <= QApplication::doubleClickInterval()
                          && (event->position() - m_lastPressAt).manhattanLength() < QApplication::startDragDistance();
        if (pair) {
            m_lastPress.invalidate();
            m_madeDoubleClick = true;
            QMouseEvent doubleClick(QEvent::MouseButtonDblClick, event->position(), event->globalPosition(),
                                    event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
            forwardMouse(&doubleClick);
            event->accept();
            return true;
        }
        m_lastPress.start();
        m_lastPressAt = event->position();
        m_madeDoubleClick = false;
    }
    return forwardMouse(event);
}

bool FullScreenHost::onDoubleClick(QMouseEvent* event)
{
    // Already passed on from its second press.
    if (std::exchange(m_madeDoubleClick, false)) {
        event->accept();
        return true;
    }
    m_lastPress.invalidate();
    return forwardMouse(event);
}

bool FullScreenHost::forwardKey(QKeyEvent* event)
{
    if (!m_target)
        return false;
    QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                        event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                        event->count());
    // Sent through the application so an unhandled key climbs to the target's
    // window (Escape reaching the dialog), as it would from the target itself.
    QCoreApplication::sendEvent(m_target, &forwarded);
    event->setAccepted(forwarded.isAccepted());
    return true;
}
