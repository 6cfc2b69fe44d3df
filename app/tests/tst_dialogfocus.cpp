// The keyboard after a dialog, on a real X server (tests/on_x.sh runs this
// with no window manager and again under openbox): when the exit question,
// the open-file dialog, the about box or the clip export dialog closes, a key
// pressed on the X keyboard (xdotool, not an event sent to a widget) reaches
// the player again. Without a window manager the X focus otherwise falls to
// the root window and every key is lost until the window is clicked.
#include "appmediafixture.h"
#include "cdxgraph.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "crecord.h"
#include "cwebbrowser2.h"
#include "keytable.h"
#include "playerids.h"
#include "playersettings.h"
#include "playertexts.h"
#include "privateprofile.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "uiseam.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace PlayerId;

class DialogFocusTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_media;
    QString m_why;

    std::unique_ptr<CPlayerDlg> makePlayingWindow()
    {
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("DefaultLang"), QStringLiteral("0"),
                                    m_media.SettingsPath());
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("LastLoadPath"), m_media.CardDir(),
                                    m_media.SettingsPath());
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get(), 20000))
            return nullptr;
        FindControl<QAbstractButton>(window->RecordPanel(), CRecord::kOpenButton)->click();
        CPlayerDlg* w = window.get();
        const auto running = [w] {
            return w->IsDisplayTimerActive() && SessionProbe::Lead(w->Session())
                && SessionProbe::Lead(w->Session())->IsRunning();
        };
        if (!QTest::qWaitFor(running, 20000))
            return nullptr;
        return window;
    }

    // A key on the X server's keyboard, as the user types it: it goes to the
    // window that has the X focus, whatever Qt thinks.
    static bool typeOnKeyboard(const char* key)
    {
        return typeOnKeyboard(QStringLiteral("key"), QString::fromLatin1(key));
    }
    // xdotool's key, keydown, keyup or type with its argument.
    static bool typeOnKeyboard(const QString& how, const QString& what)
    {
        return QProcess::execute(QStringLiteral("xdotool"), {how, what}) == 0;
    }

    // Stands for the window's menu item "Load GPS track…" in the table below.
    static constexpr int kLoadGpsTrackMenuItem = -1;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server: run through app/tests/on_x.sh");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            KESTREL_QSKIP_OR_FAIL("xdotool (Debian package xdotool) is not installed");
        m_why = m_media.Prepare();
        if (m_why.isEmpty())
            m_why = m_media.MakeRecording(QStringLiteral("REC0001.asf"), 20);
    }

    void init()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        m_media.Reset();
        PlayerSettingsPath = m_media.SettingsPath();
    }

    void cleanup() { UiSeam::ResetHooks(); }

    void aClosedDialogHandsTheKeyboardBack_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("exit question") << int(kCancel);
        QTest::newRow("open-file dialog") << int(kOpenFile);
        QTest::newRow("about box") << int(kAboutCommand);
        QTest::newRow("clip export dialog") << int(PlayerKeyCommand::kExportClip);
    }

    void aClosedDialogHandsTheKeyboardBack()
    {
        QFETCH(int, command);
        auto window = makePlayingWindow();
        QVERIFY2(window, "the player did not start playing in an active window");
        CPlayerDlg* w = window.get();
        // The real dialogs, not the seams' answers.
        UiSeam::ResetHooks();

        // The user reads the dialog a moment and closes it (Escape's reject).
        // A modal one closes inside the command (its own event loop), and may
        // be gone with it: what was seen is kept apart from the dialog.
        bool shown = false;
        QPointer<QDialog> seen;
        QTimer closer;
        closer.setInterval(50);
        connect(&closer, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(top);
                if (dialog && dialog->isVisible() && dialog != w && !shown) {
                    shown = true;
                    seen = dialog;
                    QTimer::singleShot(300, dialog, [dialog] { dialog->reject(); });
                }
            }
        });
        closer.start();
        QMetaObject::invokeMethod(w, [w, command] { w->OnCommand(command); }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(shown, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!seen || !seen->isVisible(), 20000);
        closer.stop();

        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), w, 10000);
        QVERIFY(SessionProbe::Lead(w->Session()));
        const bool running = SessionProbe::Lead(w->Session())->IsRunning();
        QVERIFY(typeOnKeyboard("space"));
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(w->Session())
                && SessionProbe::Lead(w->Session())->IsRunning() != running, 10000);
    }

    // A file dialog closed with Return on a typed path: the Return is the
    // dialog's. Typed as a keyboard does it, the key goes down in the dialog
    // and comes up after the dialog has gone; neither half, nor a key held
    // long enough to repeat, may reach the window, where Return asks whether
    // to exit.
    void theReturnThatClosesAFileDialogStaysWithIt_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("keys");
        QTest::newRow("LOAD, a tap") << int(PlayerKeyCommand::kLoadFolder) << QStringLiteral("tap");
        QTest::newRow("LOAD, released after the dialog went") << int(PlayerKeyCommand::kLoadFolder)
                                                               << QStringLiteral("split");
        QTest::newRow("LOAD, held until it repeats") << int(PlayerKeyCommand::kLoadFolder) << QStringLiteral("held");
        QTest::newRow("Load GPS track, a tap") << int(kLoadGpsTrackMenuItem) << QStringLiteral("tap");
        QTest::newRow("Load GPS track, released after the dialog went") << int(kLoadGpsTrackMenuItem)
                                                                         << QStringLiteral("split");
    }

    void theReturnThatClosesAFileDialogStaysWithIt()
    {
        QFETCH(int, command);
        QFETCH(QString, keys);
        auto window = makePlayingWindow();
        QVERIFY2(window, "the player did not start playing in an active window");
        CPlayerDlg* w = window.get();
        UiSeam::ResetHooks();
        int questions = 0;
        UiSeam::questionHook = [&](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            ++questions;
            return QMessageBox::No;
        };
        // A recording is no GPS track: the word why is answered here.
        UiSeam::warnHook = [](QWidget*, const QString&, const QString&) {};

        // The dialog's own loop runs inside the command: a timer types into it.
        // Steps: the dialog takes the keys -> the path typed -> Return down (a
        // tap: down and up) -> the dialog gone -> Return up.
        QPointer<QFileDialog> dialog;
        enum class Step { Find, Typed, Down, Gone, Done } step = Step::Find;
        QElapsedTimer since;
        since.start();
        const QString path = m_media.CardPath(QStringLiteral("REC0001.asf"));
        QTimer driver;
        driver.setInterval(50);
        connect(&driver, &QTimer::timeout, this, [&] {
            if (!dialog) {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (auto* found = qobject_cast<QFileDialog*>(top); found && found->isVisible())
                        dialog = found;
                }
            }
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            switch (step) {
            case Step::Find:
                if (dialog && dialog->isActiveWindow() && name && name->hasFocus()) {
                    // The path typed into the dialog's name field, as a user types it.
                    typeOnKeyboard(QStringLiteral("type"), path);
                    step = Step::Typed;
                }
                break;
            case Step::Typed:
                if (name && name->text() == path) {
                    typeOnKeyboard(keys == u"tap" ? QStringLiteral("key") : QStringLiteral("keydown"),
                                   QStringLiteral("Return"));
                    step = keys == u"tap" ? Step::Done : Step::Down;
                    since.restart();
                }
                break;
            case Step::Down:
                if (!dialog || !dialog->isVisible()) {
                    step = Step::Gone;
                    since.restart();
                }
                break;
            case Step::Gone:
                // Held: longer than the X server's delay before a held key repeats.
                if (keys != u"held" || since.elapsed() > 900) {
                    typeOnKeyboard(QStringLiteral("keyup"), QStringLiteral("Return"));
                    step = Step::Done;
                }
                break;
            case Step::Done:
                break;
            }
            // A dialog that never took the keys is closed, so that the test ends.
            if (step != Step::Done && step != Step::Gone && since.elapsed() > 20000) {
                qWarning() << "the file dialog did not take the keys:" << dialog.data()
                           << (dialog ? dialog->isActiveWindow() : false) << name << (name ? name->hasFocus() : false)
                           << QApplication::activeWindow() << QApplication::focusWidget()
                           << QApplication::activePopupWidget() << QApplication::activeModalWidget();
                if (dialog)
                    dialog->reject();
                step = Step::Done;
            }
        });
        driver.start();

        if (command == kLoadGpsTrackMenuItem) {
            // The window's menu, its item chosen once the menu shows.
            QMetaObject::invokeMethod(
                w,
                [w] {
                    QTimer::singleShot(0, w, [] {
                        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        if (!menu)
                            return;
                        QAction* wanted = nullptr;
                        for (QAction* action : menu->actions())
                            wanted = action->text() == PlayerText(kPlayerTextLoadGpsTrack) ? action : wanted;
                        menu->close();
                        if (wanted)
                            wanted->trigger();
                    });
                    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), w->mapToGlobal(QPoint(10, 10)));
                    QApplication::sendEvent(w, &event);
                },
                Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(w, [w, command] { w->OnCommand(command); }, Qt::QueuedConnection);
        }
        QTRY_VERIFY_WITH_TIMEOUT(step == Step::Done, 40000);
        driver.stop();
        QVERIFY(dialog.isNull() || !dialog->isVisible());

        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), w, 10000);
        // The keyboard is the window's again; whatever the Return left behind
        // has arrived before the space does.
        QVERIFY(SessionProbe::Lead(w->Session()));
        const bool running = SessionProbe::Lead(w->Session())->IsRunning();
        QVERIFY(typeOnKeyboard("space"));
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(w->Session())
                && SessionProbe::Lead(w->Session())->IsRunning() != running, 10000);
        QCOMPARE(questions, 0);
    }
};

int main(int argc, char** argv)
{
    CWebBrowser2::PrepareEnvironment();
    QApplication application(argc, argv);
    DialogFocusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogfocus.moc"
