#pragma once
// The main window's keys, wheel and drops turned into command ids: one
// shortcut per row of the key table, no key while a dialog or menu of the
// window is open, the keys a focused control keeps for itself, the wheel's
// notches over the video and the sliders, and the local paths of a drop. It
// emits what it found and leaves the doing to the window's command router.
// When a dialog closes, the keyboard goes back to the window that had it (the
// main window, or the full-screen picture): without a window manager it would
// stay with nobody until the window is clicked. A key that closed a dialog
// (Return on a typed path) stays the dialog's: held until it repeats, or let
// go after the dialog has gone, it never reaches the window (where Return
// asks whether to exit).
// UI thread; a child of the main window.
#include <QObject>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

class CBitmapSlider;
class QKeyEvent;
class QWheelEvent;
class QWidget;

class InputRouter : public QObject {
    Q_OBJECT
public:
    // Installs the shortcuts on window and watches it, the video area and the
    // two sliders.
    InputRouter(QWidget* window, QWidget* videoArea, CBitmapSlider* positionSlider, CBitmapSlider* volumeSlider);

    // A command of the key table, given unless a dialog or menu of the window
    // is open; false when it was not given.
    bool RunKeyCommand(int command);

signals:
    void command(int id);
    // Local paths dropped on the window; the drop's source still waits, so
    // they are best opened after a turn of the event loop.
    void pathsDropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool WindowKey(QKeyEvent* key);
    bool SliderKey(QObject* slider, QKeyEvent* key);
    // Whether the focused control keeps a key of the table for itself.
    bool FocusedControlKeeps(QKeyEvent* key) const;
    bool WheelTurned(QObject* watched, QWheelEvent* wheel);
    // Every event of the program, first: dialogs showing and hiding, keys.
    // True eats the event.
    bool AppEvent(QObject* watched, QEvent* event);
    // Whether a key event is the rest of a key that closed a dialog.
    bool KeyOfAClosedDialog(QObject* watched, QKeyEvent* key);
    // A dialog (any window but the main window, its menus and tooltips)
    // shows or hides.
    bool IsDialog(QObject* watched) const;
    // Whether a widget lies in a dialog, or in a popup of one.
    bool InDialog(QWidget* widget) const;
    void DialogShown();
    void DialogHidden();

    QWidget* m_window;
    QWidget* m_videoArea;
    CBitmapSlider* m_positionSlider;
    CBitmapSlider* m_volumeSlider;
    int m_wheelRemainder = 0;  // eighths of a degree short of a whole notch
    // The window that had the keyboard when the first open dialog showed.
    QPointer<QWidget> m_keysReturnTo;
    // Keys (their scan codes) pressed in a dialog and not let go yet; those
    // of a dialog that closed, until they are.
    QSet<int> m_keysDownInDialog;
    QSet<int> m_dialogsKeys;
    // Such a key let go after its dialog, with the moment (the X server's
    // milliseconds), until it is pressed anew.
    QHash<int, quint64> m_dialogsKeyUp;
};
