#pragma once
// Takes a picture widget that fills a target widget out into a frameless
// full-screen window above the target's own window, and back into the target.
// While full screen the window is what the pointer and the keyboard meet, so
// the host passes their presses, double-clicks and keys on to the target,
// where the owner handles them as on the picture in its place. Made by the
// widget it moves (a VideoSurface, the deck of a drive's cameras); UI thread.
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QWidget;

class FullScreenHost : public QObject {
public:
    // widget becomes a child of target filling it; mouse input goes through
    // it to the target while it is there.
    FullScreenHost(QWidget* widget, QWidget* target);

    void Enter();
    void Leave();
    bool IsActive() const { return m_active; }
    QWidget* Target() const { return m_target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTarget();
    bool forwardMouse(QMouseEvent* event);
    bool forwardWheel(QWheelEvent* event);
    bool forwardKey(QKeyEvent* event);
    bool onPress(QMouseEvent* event);
    bool onDoubleClick(QMouseEvent* event);

    QWidget* m_widget;
    QPointer<QWidget> m_target;
    bool m_active = false;
    // The last press while full screen, to tell a double click ourselves.
    QElapsedTimer m_lastPress;
    QPointF m_lastPressAt;
    bool m_madeDoubleClick = false;
};
