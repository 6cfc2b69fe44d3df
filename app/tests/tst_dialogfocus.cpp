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
#include "privateprofile.h"
#include "skiporfail.h"
#include "uiseam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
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
        if (!QTest::qWaitFor([w] { return w->IsDisplayTimerActive() && w->Session().Engine() && w->Session().Engine()->IsRunning(); },
                             20000))
            return nullptr;
        return window;
    }

    // A key on the X server's keyboard, as the user types it: it goes to the
    // window that has the X focus, whatever Qt thinks.
    static bool typeOnKeyboard(const char* key)
    {
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)}) == 0;
    }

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
        QVERIFY(w->Session().Engine());
        const bool running = w->Session().Engine()->IsRunning();
        QVERIFY(typeOnKeyboard("space"));
        QTRY_VERIFY_WITH_TIMEOUT(w->Session().Engine() && w->Session().Engine()->IsRunning() != running, 10000);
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
