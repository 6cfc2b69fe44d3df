// The review's keys after a box is drawn with the mouse, on a real X server (on_x.sh): the player's
// window, its clip export dialog and the review over it, as a user opens them; the press, drag and
// release come from the X pointer and the keys from the X keyboard (xdotool), so the X focus, the
// pointer grab and the window's own shortcuts take part as they do on a desktop.
#include "appmediafixture.h"
#include "blurreviewdialog.h"
#include "blurreviewpicture.h"
#include "cdxgraph.h"
#include "clipexportdialog.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "crecord.h"
#include "cwebbrowser2.h"
#include "keytable.h"
#include "playersettings.h"
#include "privacyfinder.h"
#include "privacyscene.h"
#include "privateprofile.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "uiseam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

bool Xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool PointerTo(QPoint global)
{
    return Xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
}

// Where a point of a widget is on the screen. Under openbox a frameless dialog's mapToGlobal can
// lag behind where the manager placed it; its geometry does not.
QPoint OnScreen(QWidget* widget, QPoint point)
{
    return widget->window()->geometry().topLeft() + widget->mapTo(widget->window(), point);
}

template <typename Dialog>
Dialog* ShownDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

}  // namespace

class TestBlurReviewOnX : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { UiSeam::ResetHooks(); }
    void firstKeyAfterADrawnBoxActs();

private:
    AppMediaFixture m_media;
    QString m_why;
};

void TestBlurReviewOnX::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server: run through app/tests/on_x.sh");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        KESTREL_QSKIP_OR_FAIL("xdotool (Debian package xdotool) is not installed");
    if (const QString why = PrivacyScene::Missing(); !why.isEmpty())
        KESTREL_QSKIP_OR_FAIL(why);
    if (!PrivacyFinder().Ready())
        KESTREL_QSKIP_OR_FAIL(PrivacyFinder().Error());
    const QString why = m_media.Prepare();
    if (!why.isEmpty())
        KESTREL_QSKIP_OR_FAIL(why);
    m_media.Reset();
    PlayerSettingsPath = m_media.SettingsPath();
    // A plate the finder does not know, for 2 s: the user draws it.
    const PrivacyScene scene(QSize(960, 540), 25, 2, {{SceneStyle::PlateTwoLine, 48, {400, 300}, {40, 0}, 0.05}});
    QString failure;
    QVERIFY2(scene.WriteMp4(m_media.CardPath(QStringLiteral("REC0001.mp4")), &failure), qPrintable(failure));
}

void TestBlurReviewOnX::firstKeyAfterADrawnBoxActs()
{
    PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("DefaultLang"), QStringLiteral("0"),
                                m_media.SettingsPath());
    PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("LastLoadPath"), m_media.CardDir(),
                                m_media.SettingsPath());
    auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get(), 20000));
    FindControl<QAbstractButton>(window->RecordPanel(), CRecord::kOpenButton)->click();
    CPlayerDlg* w = window.get();
    QVERIFY(QTest::qWaitFor(
        [w] { return SessionProbe::Lead(w->Session()) && SessionProbe::Lead(w->Session())->IsRunning(); }, 20000));
    UiSeam::ResetHooks();

    // The dialogs' own loops run inside the command: a timer works them as a user does.
    enum class Step { Export, Review, Keyed, Done } step = Step::Export;
    bool blurredByTheFirstB = false;
    int frame = -1;
    QElapsedTimer since;
    since.start();
    // A click that lands while the manager still moves the dialog misses the box: aimed again.
    QElapsedTimer sinceClick;
    // A window manager places a window after it shows: the pointer aims once it has stood still a few ticks.
    QRect lastPlace;
    int stillTicks = 0;
    const auto settled = [&](QWidget* dialog) {
        const QRect place = dialog->geometry();
        stillTicks = dialog->isActiveWindow() && place == lastPlace ? stillTicks + 1 : 0;
        lastPlace = place;
        return stillTicks >= 4;
    };
    QTimer driver;
    driver.setInterval(50);
    connect(&driver, &QTimer::timeout, this, [&] {
        auto* exporter = ShownDialog<ClipExportDialog>();
        auto* review = ShownDialog<BlurReviewDialog>();
        switch (step) {
        case Step::Export:
            if (exporter && !review && settled(exporter)) {
                QCheckBox* blur = exporter->BlurChoice();
                PointerTo(OnScreen(blur, QPoint(8, blur->height() / 2)));
                Xdotool({"click", "1"});
                sinceClick.start();
                step = Step::Review;
            }
            break;
        case Step::Review:
            if (!review && exporter && !exporter->BlurChoice()->isChecked() && sinceClick.elapsed() > 3000) {
                stillTicks = 0;
                step = Step::Export;
                break;
            }
            if (review && review->UseButton()->isEnabled() && settled(review)) {
                BlurReviewPicture* picture = review->Picture();
                const QPoint from = OnScreen(picture, picture->ToWidget(QPointF(340, 260)).toPoint());
                const QPoint to = OnScreen(picture, picture->ToWidget(QPointF(470, 340)).toPoint());
                PointerTo(from);
                Xdotool({"mousedown", "1"});
                PointerTo((from + to) / 2);
                PointerTo(to);
                Xdotool({"mouseup", "1"});
                // One B at once, as the box is still being followed, then a frame step: once the
                // step has acted, the B before it has been handled.
                frame = review->Frame();
                Xdotool({"key", "b"});
                Xdotool({"key", "period"});
                step = Step::Keyed;
            }
            break;
        case Step::Keyed:
            if (review && review->Frame() == frame + 1 && review->Picture()->Chosen() != 0) {
                blurredByTheFirstB = review->Picture()->Blurred();
                review->reject();
                step = Step::Done;
            }
            break;
        case Step::Done:
            if (exporter && !review)
                exporter->reject();
            break;
        }
        if (step != Step::Done && since.elapsed() > 120000) {
            qWarning() << "stuck at step" << int(step) << exporter << review << QApplication::activeWindow()
                       << QApplication::focusWidget();
            if (review)
                review->reject();
            step = Step::Done;
        }
    });
    driver.start();
    QMetaObject::invokeMethod(w, [w] { w->OnCommand(PlayerKeyCommand::kExportClip); }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(step == Step::Done && !ShownDialog<ClipExportDialog>(), 180000);
    driver.stop();
    QCOMPARE(frame >= 0, true);
    QVERIFY(blurredByTheFirstB);
}

int main(int argc, char** argv)
{
    CWebBrowser2::PrepareEnvironment();
    QApplication application(argc, argv);
    TestBlurReviewOnX test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_blurreviewonx.moc"
