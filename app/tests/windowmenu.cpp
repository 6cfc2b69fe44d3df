/*
 * Opens a widget's right-click menu by sending it a context-menu event, and picks an item by its
 * exact text from a zero-delay timer that runs inside the menu's own event loop.
 */
#include "windowmenu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

bool TriggerWindowMenuItem(QWidget* window, const QString& text)
{
    bool triggered = false;
    // The menu runs its own loop inside the event: it is read once it shows.
    QTimer::singleShot(0, window, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* wanted = nullptr;
        for (QAction* action : menu->actions())
            if (!wanted && action->text() == text && action->isEnabled())
                wanted = action;
        // Closing ends the menu's loop, so sendEvent below returns, and triggered is read only
        // after the timer has set it.
        menu->close();
        if (wanted) {
            triggered = true;
            wanted->trigger();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), window->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(window, &event);
    return triggered;
}
