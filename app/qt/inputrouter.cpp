#include "inputrouter.h"

#include "appstate.h"
#include "cbitmapslider.h"
#include "keytable.h"
#include "playerids.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSet>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>

using namespace PlayerId;

namespace {
constexpr int kWheelNotch = 120;  // eighths of a degree

QStringList LocalPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}
// Sees every event of the program before its receiver does, on the
// application: windows showing and hiding, and keys.
class AppWatch : public QObject {
public:
    AppWatch(QObject* parent, std::function<bool(QObject*, QEvent*)> seen) : QObject(parent), m_seen(std::move(seen)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_seen(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_seen;
};
}  // namespace

InputRouter::InputRouter(QWidget* window, QWidget* videoArea, CBitmapSlider* positionSlider,
                         CBitmapSlider* volumeSlider)
    : QObject(window), m_window(window), m_videoArea(videoArea), m_positionSlider(positionSlider),
      m_volumeSlider(volumeSlider)
{
    // Every key of the table is a shortcut of the window, so it works wherever
    // the focus is in it, and never while another window (a dialog, the exit
    // question) has the keyboard. A focused control that uses a key itself
    // keeps it (FocusedControlKeeps).
    for (const PlayerKeyBinding& binding : PlayerKeyBindings()) {
        auto* shortcut = new QShortcut(QKeySequence(binding.keys), window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        const int id = binding.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { RunKeyCommand(id); });
    }
    window->setAcceptDrops(true);
    // Every dialog of the program comes and goes in front of the window, and
    // the keys it was closed with are its own.
    qApp->installEventFilter(new AppWatch(this, [this](QObject* watched, QEvent* event) {
        return AppEvent(watched, event);
    }));
    for (QObject* watched : {static_cast<QObject*>(window), static_cast<QObject*>(videoArea),
                             static_cast<QObject*>(positionSlider), static_cast<QObject*>(volumeSlider)})
        watched->installEventFilter(this);
}

bool InputRouter::RunKeyCommand(int id)
{
    // A modal dialog or a menu of the window has the keys, whatever reaches here.
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal && modal != m_window) || QApplication::activePopupWidget())
        return false;
    if (id == 0)
        return false;
    emit command(id);
    return true;
}

bool InputRouter::FocusedControlKeeps(QKeyEvent* key) const
{
    const PlayerKeyBinding* binding = BindingForKey(key->keyCombination());
    if (!binding || binding->keptBy == kNoKeeper)
        return false;
    QWidget* focus = m_window->focusWidget();
    if (!focus)
        return false;
    if ((binding->keptBy & kSliderKeeps) && focus == m_positionSlider)
        return true;
    return (binding->keptBy & kListKeeps) && qobject_cast<QAbstractItemView*>(focus) && focus->isVisible();
}

bool InputRouter::IsDialog(QObject* watched) const
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget == m_window)
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Dialog || type == Qt::Sheet || widget->isModal();
}

bool InputRouter::AppEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        if (IsDialog(watched)) {
            if (event->type() == QEvent::Show)
                DialogShown();
            else
                DialogHidden();
        }
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return KeyOfAClosedDialog(watched, static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

bool InputRouter::KeyOfAClosedDialog(QObject* watched, QKeyEvent* key)
{
    // The physical key: a shifted key may come up under another name ("_" down, "-" up).
    const int code = key->nativeScanCode() != 0 ? int(key->nativeScanCode()) : key->key();
    // A repeat of a held key: marked so, or (when the X server's release and
    // press of a repeat reach the program apart, and so unmarked) a press at
    // the very moment of the release before it.
    const auto released = m_dialogsKeyUp.constFind(code);
    const bool repeat = key->isAutoRepeat()
                        || (key->type() != QEvent::KeyRelease && released != m_dialogsKeyUp.constEnd()
                            && key->timestamp() != 0 && *released == key->timestamp());
    if (repeat) {
        // A held key repeats where the keyboard went when its dialog closed;
        // eaten before it can become a shortcut or a key press there.
        if (!m_dialogsKeys.contains(code) && released == m_dialogsKeyUp.constEnd())
            return false;
        m_dialogsKeys.insert(code);
        key->accept();
        return true;
    }
    switch (key->type()) {
    case QEvent::KeyPress:
        // A new press: whatever was held before has been let go.
        m_dialogsKeys.remove(code);
        m_dialogsKeyUp.remove(code);
        if (watched->isWidgetType() && InDialog(static_cast<QWidget*>(watched)))
            m_keysDownInDialog.insert(code);
        return false;
    case QEvent::KeyRelease:
        m_keysDownInDialog.remove(code);
        // The end of the key that closed a dialog, after the dialog; the
        // moment is kept, as it may yet turn out a repeat's.
        if (!m_dialogsKeys.remove(code))
            return m_dialogsKeyUp.contains(code);
        m_dialogsKeyUp.insert(code, key->timestamp());
        return true;
    default:
        return false;
    }
}

bool InputRouter::InDialog(QWidget* widget) const
{
    // While a modal dialog is open every key is its own, also one typed into
    // a popup of it without a parent (the completion list under a typed path).
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_window)
        return true;
    QWidget* window = widget->window();
    while (window) {
        if (IsDialog(window))
            return true;
        if (window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            return false;
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    }
    return false;
}

void InputRouter::DialogShown()
{
    // Only the first of dialogs over dialogs: the keys go back past them all.
    QWidget* active = QApplication::activeWindow();
    if (!m_keysReturnTo && active && !IsDialog(active))
        m_keysReturnTo = active;
}

void InputRouter::DialogHidden()
{
    // The keys held down in the dialog that closed it (Return, Escape, a
    // button's Space) belong to it until they come up: repeated or let go,
    // they never act on the window the keyboard returns to.
    m_dialogsKeys.unite(m_keysDownInDialog);
    m_keysDownInDialog.clear();
    // After the dialog has gone entirely (a modal loop returns first).
    QTimer::singleShot(0, this, [this] {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && IsDialog(top))
                return;  // another dialog still stands
        QWidget* back = m_keysReturnTo && m_keysReturnTo->isVisible() ? m_keysReturnTo.data() : m_window;
        m_keysReturnTo = nullptr;
        if (!back->isVisible() || QApplication::activeWindow() == back)
            return;
        back->activateWindow();
    });
}

bool InputRouter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Sent before a key becomes a shortcut: accepting it leaves the key to
        // the focused control.
        if (watched == m_window && FocusedControlKeeps(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == m_videoArea)
            return WindowKey(static_cast<QKeyEvent*>(event));
        if (watched == m_positionSlider || watched == m_volumeSlider)
            return SliderKey(watched, static_cast<QKeyEvent*>(event));
        break;
    case QEvent::Wheel:
        if (watched != m_window)
            return WheelTurned(watched, static_cast<QWheelEvent*>(event));
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched == m_window && !LocalPaths(static_cast<QDropEvent*>(event)->mimeData()).isEmpty()) {
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::Drop:
        if (watched == m_window) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = LocalPaths(drop->mimeData());
            if (paths.isEmpty())
                break;
            drop->acceptProposedAction();
            emit pathsDropped(paths);
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool InputRouter::WindowKey(QKeyEvent* key)
{
    // Keys typed on the full-screen picture arrive at the video area.
    if (key->key() == Qt::Key_Escape) {
        emit command(kCancel);
        return true;
    }
    return RunKeyCommand(CommandForKey(key->keyCombination()));
}

bool InputRouter::SliderKey(QObject* slider, QKeyEvent* key)
{
    // A focused slider takes every key, but Escape must still end full screen.
    if (FullScreenActive && key->key() == Qt::Key_Escape) {
        emit command(kCancel);
        return true;
    }
    // A click on the slider leaves the focus there; while it shows marks,
    // Page Down / Page Up step from mark to mark instead of by 20 thousandths,
    // so the keys do what the marks suggest. Without marks the slider pages.
    if (slider != m_positionSlider || m_positionSlider->Marks().isEmpty())
        return false;
    const int id = CommandForKey(key->keyCombination());
    if (id != PlayerKeyCommand::kNextEvent && id != PlayerKeyCommand::kPreviousEvent)
        return false;
    emit command(id);
    return true;
}

bool InputRouter::WheelTurned(QObject* watched, QWheelEvent* wheel)
{
    m_wheelRemainder += wheel->angleDelta().y();
    const int notches = m_wheelRemainder / kWheelNotch;
    m_wheelRemainder -= notches * kWheelNotch;
    // Over the volume a notch is a volume step; elsewhere a skip, away from
    // the user (up) forward, as on the slider's left-to-right.
    const bool volume = watched == m_volumeSlider;
    const int id = notches > 0 ? (volume ? PlayerKeyCommand::kVolumeUp : kSkipForward)
                               : (volume ? PlayerKeyCommand::kVolumeDown : kSkipBack);
    for (int i = 0; i < std::abs(notches); ++i)
        emit command(id);
    return true;
}
