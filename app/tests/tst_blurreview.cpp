// The blur's review and the export dialog's choice on a made recording of faces and plates: the
// found boxes on the picture, a wrong one chosen with the mouse and removed with Delete, a missed
// one drawn with the mouse and followed through the span, the picture shown blurred, the player's
// keys moving in the span, and the corrected plan handed to the export through the dialog's seams.
#include "blurreviewdialog.h"
#include "blurreviewpicture.h"
#include "clipexportdialog.h"
#include "playertexts.h"
#include "privacyfinder.h"
#include "privacyscene.h"
#include "skiporfail.h"
#include "uiseam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A face and a long plate the finder knows, and a two-line plate it does not, for 2 s.
PrivacyScene Street()
{
    return PrivacyScene(QSize(960, 540), 25, 2,
                        {{SceneStyle::Face, 56, {220, 150}, {60, 5}, 0.05},
                         {SceneStyle::PlateEu, 44, {640, 330}, {-50, 0}, 0.05},
                         {SceneStyle::PlateTwoLine, 48, {250, 420}, {70, -10}, 0.05}});
}

// Saves what the review shows when KESTREL_SCREENSHOTS names a folder (a look under Xvfb).
void Keep(QWidget& widget, const QString& name)
{
    const QByteArray folder = qgetenv("KESTREL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(50);
    widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + ".png"));
    if (qgetenv("QT_QPA_PLATFORM") == "xcb")
        QProcess::execute("import", {"-window", "root", QDir(QString::fromLocal8Bit(folder)).filePath(name + "-screen.png")});
}

QPoint Centre(const BlurReviewPicture& picture, const QRectF& box)
{
    return picture.ToWidget(box.center()).toPoint();
}

}  // namespace

class TestBlurReview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void reviewRemovesAWrongBoxAndFollowsADrawnOne();
    void exportDialogHandsTheReviewedPlanToTheExport();
    void cancelledReviewLeavesTheChoiceUnticked();

private:
    QTemporaryDir m_dir;
    QString m_recording;
};

void TestBlurReview::initTestCase()
{
    if (const QString why = PrivacyScene::Missing(); !why.isEmpty())
        KESTREL_QSKIP_OR_FAIL(why);
    if (!PrivacyFinder().Ready())
        KESTREL_QSKIP_OR_FAIL(PrivacyFinder().Error());
    QVERIFY(QDir(m_dir.path()).mkpath("card"));
    m_recording = m_dir.filePath("card/REC0007.mp4");
    QString why;
    QVERIFY2(Street().WriteMp4(m_recording, &why), qPrintable(why));
}

void TestBlurReview::cleanup()
{
    ClipExportDialog::reviewer = nullptr;
    ClipExportDialog::runner = nullptr;
    UiSeam::ResetHooks();
}

void TestBlurReview::reviewRemovesAWrongBoxAndFollowsADrawnOne()
{
    const PrivacyScene scene = Street();
    ClipExportRequest request;
    request.recording = m_recording.toStdString();
    request.from = 0;
    request.to = 2;
    BlurReviewDialog review(request, nullptr);
    QSignalSpy finished(&review, &BlurReviewDialog::scanFinished);
    review.show();
    QVERIFY(review.Progress()->isVisible());
    // It says from the start that it is help, not a guarantee.
    const QLabel* warning = review.findChild<QLabel*>(QStringLiteral("warning"));
    QVERIFY(warning && warning->isVisible());
    QCOMPARE(warning->text(), PlayerText(kPlayerTextBlurCheckWarning));
    // The search shows its picture while it runs, not an empty area: the frame it searches with the
    // boxes it follows there (the face and the long plate are found on the first frame), and the
    // count so far; what needs the finished plan waits.
    QTRY_VERIFY_WITH_TIMEOUT(review.Picture()->HasFrame(), 120000);
    QCOMPARE(finished.count(), 0);
    QVERIFY(review.SearchShown() > 0);
    QVERIFY(review.Picture()->BoxCount() > 0);
    QVERIFY(!review.SummaryText().isEmpty());
    QVERIFY(!review.UseButton()->isEnabled());
    QVERIFY(!review.Scrubber()->isEnabled());
    QVERIFY(!review.Picture()->isEnabled());
    Keep(review, "review-searching");
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 240000);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(review.UseButton()->isEnabled());
    // It opens where a box was kept without a find, if any.
    QCOMPARE(review.Frame(), std::max(0, review.Plan()->FirstUnsureFrame(0)));
    QTest::keyClick(&review, Qt::Key_Home);

    // The face and the long plate are found on the first frame.
    std::shared_ptr<const PrivacyPlan> plan = review.Plan();
    QCOMPARE(int(plan->cameras[0].frameSeconds.size()), scene.FrameCount());
    const auto trackOver = [&](std::size_t object, int frame) {
        return plan->TrackAt(0, frame, scene.TrueBox(object, frame).center());
    };
    const int face = trackOver(0, 0);
    const int plate = trackOver(1, 0);
    QVERIFY(face != 0);
    QVERIFY(plate != 0);
    Keep(review, "review-found");

    // The player's keys move in the span: '.' a frame, End to its end, Home back.
    QTest::keyClick(&review, Qt::Key_Period);
    QTest::keyClick(&review, Qt::Key_Period);
    QCOMPARE(review.Frame(), 2);
    QTest::keyClick(&review, Qt::Key_End);
    QCOMPARE(review.Frame(), scene.FrameCount() - 1);
    QTest::keyClick(&review, Qt::Key_Home);
    QCOMPARE(review.Frame(), 0);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&review, Qt::Key_Period);
    QCOMPARE(review.Frame(), 10);

    // The plate is taken for a wrong find: clicked, and Delete takes its track out of every frame.
    BlurReviewPicture* picture = review.Picture();
    QTest::mouseClick(picture, Qt::LeftButton, {}, Centre(*picture, scene.TrueBox(1, 10)));
    QCOMPARE(picture->Chosen(), plate);
    QTest::keyClick(&review, Qt::Key_Delete);
    plan = review.Plan();
    for (int f = 0; f < scene.FrameCount(); ++f)
        for (const PrivacyBox& box : plan->BoxesAt(0, f))
            QVERIFY2(box.track != plate, qPrintable(QString("frame %1").arg(f)));
    QVERIFY(review.SummaryText().contains(QString::number(plan->Counts().plates)));

    // The two-line plate the finder missed is drawn on frame 10 and followed both ways.
    const QRectF missed = scene.TrueBox(2, 10).adjusted(-5, -5, 5, 5);
    const QPoint from = picture->ToWidget(missed.topLeft()).toPoint();
    const QPoint to = picture->ToWidget(missed.bottomRight()).toPoint();
    QTest::mousePress(picture, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF((from + to) / 2), picture->mapToGlobal(QPointF((from + to) / 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, to);
    plan = review.Plan();
    const int drawn = picture->Chosen();
    QVERIFY(drawn != 0 && drawn != face);
    int covered = 0;
    for (int f = 0; f < scene.FrameCount(); ++f) {
        const std::vector<PrivacyBox> boxes = plan->BoxesAt(0, f);
        covered += CoveredShare(scene.TrueBox(2, f), boxes, scene.Size()) >= 0.95 ? 1 : 0;
        for (const PrivacyBox& box : boxes)
            if (box.track == drawn)
                QVERIFY(box.drawn && box.kind == PrivacyKind::Plate);
    }
    QCOMPARE(covered, scene.FrameCount());
    QCOMPARE(plan->Counts().drawn, 1);
    QCOMPARE(plan->Counts().removed, 1);
    Keep(review, "review-edited");

    // B shows the frame as the copy will be: the boxes' insides soft, no outlines.
    const QImage outlined = picture->grab().toImage();
    QTest::keyClick(&review, Qt::Key_B);
    QVERIFY(picture->Blurred());
    QVERIFY(review.BlurredChoice()->isChecked());
    const QImage blurred = picture->grab().toImage();
    QVERIFY(outlined != blurred);
    Keep(review, "review-blurred");

    QTest::mouseClick(review.UseButton(), Qt::LeftButton);
    QCOMPARE(review.result(), int(QDialog::Accepted));
}

void TestBlurReview::exportDialogHandsTheReviewedPlanToTheExport()
{
    auto plan = std::make_shared<PrivacyPlan>();
    plan->cameras.resize(1);
    plan->cameras[0].frameSeconds = {0.0, 0.04, 0.08};
    PrivacyTrack track;
    track.kind = PrivacyKind::Plate;
    track.boxes = {{0, QRectF(10, 10, 80, 20)}, {1, QRectF(12, 10, 80, 20)}};
    plan->AddTrack(0, track);
    int reviews = 0;
    std::string reviewed;
    ClipExportDialog::reviewer = [&](const ClipExportRequest& request, QWidget*) -> std::shared_ptr<const PrivacyPlan> {
        ++reviews;
        reviewed = request.recording;
        return plan;
    };
    ClipExportRequest seen;
    ClipExportDialog::runner = [&](const ClipExportRequest& request, const ClipExportProgress&) {
        seen = request;
        ClipExportResult result;
        result.exitCode = kClipExportFailed;
        result.error = "Stopped by the test.";
        return result;
    };
    ClipExportRequest request;
    request.recording = m_recording.toStdString();
    request.from = 0;
    request.to = 2;
    request.outDir = m_dir.filePath("out").toStdString();
    ClipExportDialog dialog(request, QStringLiteral("REC0007.mp4"), nullptr);
    dialog.show();
    QVERIFY(!dialog.BlurChoice()->isChecked());
    QTest::mouseClick(dialog.BlurChoice(), Qt::LeftButton);
    QCOMPARE(reviews, 1);
    QCOMPARE(reviewed, m_recording.toStdString());
    QVERIFY(dialog.BlurChoice()->isChecked());
    QVERIFY(dialog.BlurSummaryText().contains(QStringLiteral("1")));
    QSignalSpy finished(&dialog, &ClipExportDialog::exportFinished);
    dialog.StartExport();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(seen.blur);
    QCOMPARE(seen.blurPlan.get(), plan.get());

    // Unticked, the export goes without blur.
    QTest::mouseClick(dialog.BlurChoice(), Qt::LeftButton);
    QVERIFY(!dialog.BlurChoice()->isChecked());
    QCOMPARE(reviews, 1);
}

void TestBlurReview::cancelledReviewLeavesTheChoiceUnticked()
{
    ClipExportDialog::reviewer = [](const ClipExportRequest&, QWidget*) { return std::shared_ptr<const PrivacyPlan>(); };
    ClipExportRequest request;
    request.recording = m_recording.toStdString();
    request.from = 0;
    request.to = 2;
    ClipExportDialog dialog(request, QStringLiteral("REC0007.mp4"), nullptr);
    QTest::mouseClick(dialog.BlurChoice(), Qt::LeftButton);
    QVERIFY(!dialog.BlurChoice()->isChecked());
    QVERIFY(dialog.BlurSummaryText().isEmpty());

    // The real review, cancelled while it scans: it stops and closes.
    ClipExportDialog::reviewer = nullptr;
    BlurReviewDialog review(request, nullptr);
    review.show();
    QVERIFY(review.Scanning());
    QTest::mouseClick(review.CancelButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!review.isVisible(), 60000);
    QCOMPARE(review.result(), int(QDialog::Rejected));
    QVERIFY(!review.Plan());
}

QTEST_MAIN(TestBlurReview)
#include "tst_blurreview.moc"
