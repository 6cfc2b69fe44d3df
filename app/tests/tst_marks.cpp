// The user's marks with notes on the main window: a coded drive of two
// recordings (freeGPS in the front files) made by tools/make-drive at test
// time. B drops a mark at the playing moment with the note the dialog seam
// answers; the mark shows under the slider and on the drive bar, is kept in
// the user's data folder (never on the card) and read back by a new window;
// the list goes to a mark (also in the other recording), renames and deletes
// it; an export of a span that holds it lists it in its report and its
// samples CSV; a damaged marks file never stops the player; * stars the
// drive in the record list.
#include "appmediafixture.h"
#include "sessionprobe.h"
#include "windowmenu.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "clipexport.h"
#include "clipexportdialog.h"
#include "controlid.h"
#include "codedvideo.h"
#include "cplayerdlg.h"
#include "crecord.h"
#include "drivebar.h"
#include "keytable.h"
#include "marklist.h"
#include "markscontroller.h"
#include "playbacksession.h"
#include "playerids.h"
#include "playertexts.h"
#include "privateprofile.h"
#include "recordlistmodel.h"
#include "skiporfail.h"
#include "testdrive.h"
#include "toolrun.h"
#include "videonote.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <memory>
#include <optional>

using namespace PlayerId;

namespace {
constexpr int kWaitMs = 30000;
}  // namespace

class MarksTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_media;
    QString m_why;
    QString m_folder;  // ends with '/'
    TestSupport::DriveTruth m_truth;
    // What the note dialog answers, and how often it was asked.
    std::optional<QString> m_noteAnswer;
    int m_noteAsks = 0;
    QString m_noteShown;

    QString front(int recording) const
    {
        return m_folder + QString::fromStdString(m_truth.recordings[std::size_t(recording)].front);
    }
    QString storePath() const
    {
        return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/kestrelview/marks.json");
    }

    std::unique_ptr<CPlayerDlg> play()
    {
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("DefaultLang"), QStringLiteral("0"),
                                    m_media.SettingsPath());
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        window->OpenPaths({front(0)});
        if (!QTest::qWaitFor([&] { return window->IsDisplayTimerActive(); }, kWaitMs))
            return nullptr;
        return window;
    }

    // The recording of the drive at index paused at seconds of its own.
    static bool pauseAt(CPlayerDlg& window, int index, double seconds)
    {
        PlaybackSession& session = window.Session();
        const double at = session.CurrentDrive().recording(index).driveStartSeconds + seconds;
        DriveBar* bar = window.DriveStrip();
        if (session.IsRunning())
            window.OnCommand(kPause);
        if (!QTest::qWaitFor([&] { return !session.IsRunning() && session.HasEngine(); }, kWaitMs))
            return false;
        if (session.DriveIndex() != index) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->PixelOf(at), bar->height() / 2));
            if (!QTest::qWaitFor([&] { return session.DriveIndex() == index && session.HasEngine(); }, kWaitMs))
                return false;
            if (!QTest::qWaitFor([&] { return !session.IsRunning(); }, kWaitMs))
                return false;
        }
        SessionProbe::Lead(session)->SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
        // The telemetry, read in the background, gives the mark its place.
        return QTest::qWaitFor([&] { return std::abs(session.CurrentSeconds() - seconds) < 0.05; }, kWaitMs)
               && QTest::qWaitFor([&] { return window.Telemetry().Path() == session.Path() && window.Telemetry().IsFinal(); },
                                  kWaitMs);
    }

    static CBitmapSlider* slider(CPlayerDlg& window) { return FindControl<CBitmapSlider>(&window, kPositionSlider); }

    void dropWithNote(CPlayerDlg& window, const QString& note)
    {
        m_noteAnswer = note;
        QTest::keyClick(&window, Qt::Key_B);
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        m_folder = m_media.CardDir() + QStringLiteral("drive/");
        if (m_why.isEmpty())
            m_why = QString::fromStdString(
                TestSupport::MakeDrive(m_folder.toStdString(), {"--files", "2", "--seconds", "4"}));
        if (m_why.isEmpty()) {
            m_truth = TestSupport::ReadDriveTruth(m_folder.toStdString());
            if (m_truth.files != 2)
                m_why = QStringLiteral("make-drive wrote no truth of two files");
        }
    }

    void init()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        m_media.Reset();
        QFile::remove(storePath());
        m_noteAnswer.reset();
        m_noteAsks = 0;
        UiSeam::textHook = [this](QWidget*, const QString&, const QString&, const QString& text) {
            ++m_noteAsks;
            m_noteShown = text;
            return m_noteAnswer;
        };
    }

    void cleanup() { UiSeam::textHook = nullptr; }

    void bDropsAMarkWithItsNoteOnTheSliderAndTheBar()
    {
        auto window = play();
        QVERIFY(window);
        QVERIFY(pauseAt(*window, 0, 2.0));
        dropWithNote(*window, QStringLiteral("Truck cuts in"));
        QCOMPARE(m_noteAsks, 1);
        QVERIFY2(window->Note()->NoteText().startsWith(PlayerText(kPlayerTextMark)), qPrintable(window->Note()->NoteText()));
        QVERIFY(window->Note()->NoteText().endsWith(QStringLiteral("Truck cuts in")));
        const DriveMarks& marks = window->Marks().Marks();
        QCOMPARE(marks.Marks().size(), std::size_t(1));
        QVERIFY(std::abs(marks.Marks()[0].driveSeconds - 2.0) < 0.1);
        // The place the telemetry gives there.
        QVERIFY(marks.Marks()[0].hasPlace);
        // Under the slider at half the recording, and on the drive bar at its moment.
        QCOMPARE(slider(*window)->Pins().size(), 1);
        QVERIFY(std::abs(slider(*window)->Pins()[0] - 500) <= 15);
        QCOMPARE(window->DriveStrip()->Pins().size(), std::size_t(1));
        // Kept in the user's data folder, nothing written on the card.
        QVERIFY(QFileInfo::exists(storePath()));
        QCOMPARE(QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 0);

        // A cancelled note drops nothing.
        m_noteAnswer.reset();
        window->OnCommand(PlayerKeyCommand::kDropMark);
        QCOMPARE(m_noteAsks, 2);
        QCOMPARE(marks.Marks().size(), std::size_t(1));

        // The window's menu drops one too.
        QVERIFY(pauseAt(*window, 0, 3.0));
        m_noteAnswer = QStringLiteral("from the menu");
        QVERIFY(TriggerWindowMenuItem(window.get(), PlayerText(kPlayerTextMarkMenu)));
        QTRY_COMPARE(marks.Marks().size(), std::size_t(2));
        QCOMPARE(marks.Marks()[1].note, QStringLiteral("from the menu"));
    }

    void marksSurviveARestartAndTheListGoesToThem()
    {
        {
            auto window = play();
            QVERIFY(window);
            QVERIFY(pauseAt(*window, 0, 1.0));
            dropWithNote(*window, QStringLiteral("first"));
            QVERIFY(pauseAt(*window, 1, 2.5));
            dropWithNote(*window, QStringLiteral("second"));
            QCOMPARE(window->Marks().Marks().Marks().size(), std::size_t(2));
        }
        // A new window, as at the next start, reads them back.
        auto window = play();
        QVERIFY(window);
        QCOMPARE(window->Marks().Marks().Marks().size(), std::size_t(2));
        QCOMPARE(slider(*window)->Pins().size(), 1);  // the first recording's own
        QCOMPARE(window->DriveStrip()->Pins().size(), std::size_t(2));

        window->OnCommand(kPause);
        QTRY_VERIFY_WITH_TIMEOUT(!window->Session().IsRunning(), kWaitMs);
        QTest::keyClick(window.get(), Qt::Key_B, Qt::ShiftModifier);
        MarkList* list = window->Marks().List();
        QTRY_VERIFY(list->isVisible());
        QTreeWidget* tree = list->Tree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(2), QStringLiteral("first"));
        QCOMPARE(tree->topLevelItem(1)->text(2), QStringLiteral("second"));
        // The time on the camera's clock and the place.
        QVERIFY2(tree->topLevelItem(1)->text(0).contains(u':'), qPrintable(tree->topLevelItem(1)->text(0)));
        QVERIFY(tree->topLevelItem(1)->text(1).contains(u','));

        // A click on the second goes into the second recording, at its moment.
        const QRect row = tree->visualItemRect(tree->topLevelItem(1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        PlaybackSession& session = window->Session();
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, front(1), kWaitMs);
        // Paused stays paused, at the mark: the frame shown there (frame numbers run on across the files).
        const int frame = (m_truth.recordings[1].firstFrame + int(2.5 * m_truth.fps)) % 512;
        const auto shownCode = [&] {
            QImage picture;
            return SessionProbe::Lead(session) && SessionProbe::Lead(session)->GetCurrentImage(picture)
                    ? CodedVideo::Read(picture) : -1;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(session.HasEngine() && std::abs(session.CurrentSeconds() - 2.5) < 0.2
                                      && std::abs(shownCode() - frame) <= 2,
                                  qPrintable(QStringLiteral("at %1 s, frame %2 of %3").arg(session.CurrentSeconds())
                                                 .arg(shownCode()).arg(frame)),
                                  kWaitMs);
        QVERIFY(!session.IsRunning());
        QTRY_COMPARE_WITH_TIMEOUT(slider(*window)->Pins().size(), 1, kWaitMs);

        QTest::keyClick(window.get(), Qt::Key_B, Qt::ShiftModifier);
        QTRY_VERIFY(!list->isVisible());
    }

    void aMarkIsRenamedAndDeletedFromTheList()
    {
        auto window = play();
        QVERIFY(window);
        QVERIFY(pauseAt(*window, 0, 3.0));
        dropWithNote(*window, QString());
        window->OnCommand(PlayerKeyCommand::kShowMarks);
        MarkList* list = window->Marks().List();
        QTreeWidget* tree = list->Tree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QVERIFY(!list->RenameButton()->isEnabled());
        tree->topLevelItem(0)->setSelected(true);
        QVERIFY(list->RenameButton()->isEnabled());

        m_noteAnswer = QStringLiteral("Brake lights\nahead");
        list->RenameButton()->click();
        QCOMPARE(m_noteShown, QString());
        QCOMPARE(tree->topLevelItem(0)->text(2), QStringLiteral("Brake lights ahead"));
        QCOMPARE(MarkStore(storePath()).Marks(front(0)).front().note, QStringLiteral("Brake lights ahead"));
        // The rename dialog starts from the note it has.
        m_noteAnswer.reset();
        list->RenameButton()->click();
        QCOMPARE(m_noteShown, QStringLiteral("Brake lights ahead"));
        QCOMPARE(tree->topLevelItem(0)->text(2), QStringLiteral("Brake lights ahead"));

        tree->topLevelItem(0)->setSelected(true);
        list->DeleteButton()->click();
        QCOMPARE(tree->topLevelItemCount(), 0);
        QVERIFY(slider(*window)->Pins().isEmpty());
        QVERIFY(window->DriveStrip()->Pins().empty());
        QVERIFY(MarkStore(storePath()).Marks(front(0)).empty());
    }

    void anExportHoldsTheMarksOfItsSpanOnTheCamerasClock()
    {
        auto window = play();
        QVERIFY(window);
        QVERIFY(pauseAt(*window, 0, 1.0));
        window->OnCommand(PlayerKeyCommand::kSetClipIn);
        QVERIFY(pauseAt(*window, 0, 2.2));
        dropWithNote(*window, QStringLiteral("Cyclist, close"));
        QVERIFY(pauseAt(*window, 1, 1.0));
        dropWithNote(*window, QStringLiteral("Across the boundary"));
        QVERIFY(pauseAt(*window, 1, 3.0));
        dropWithNote(*window, QStringLiteral("Outside the span"));
        QVERIFY(pauseAt(*window, 1, 2.0));
        window->OnCommand(PlayerKeyCommand::kSetClipOut);
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QTRY_VERIFY(window->ExportDialog());
        ClipExportRequest request = window->ExportDialog()->Request();
        window->ExportDialog()->reject();
        // Every mark of the drive on the request's time line; the export keeps the span's.
        QCOMPARE(request.marks.size(), std::size_t(3));

        QTemporaryDir out;
        request.outDir = QFile::encodeName(out.path()).toStdString();
        request.report = true;
        request.mp4 = false;
        const ClipExportResult result = RunClipExport(request);
        QVERIFY2(result.exitCode == kClipExportOk, result.error.c_str());
        QString csvPath;
        QString pdfPath;
        for (const std::string& file : result.files) {
            const QString path = QFile::decodeName(QByteArray::fromStdString(file));
            if (path.endsWith(QStringLiteral(".csv")))
                csvPath = path;
            if (path.endsWith(QStringLiteral("-report.pdf")))
                pdfPath = path;
        }
        QVERIFY(!csvPath.isEmpty() && !pdfPath.isEmpty());
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        QVERIFY2(text.section(u'\n', 0, 0).endsWith(QStringLiteral(",mark")), qPrintable(text.section(u'\n', 0, 0)));
        // The clip starts at the key frame at or before I; each mark at its time from there, with
        // the camera's clock of the sample shown then.
        const double first = 2.2 - result.cutStart;
        QVERIFY2(text.contains(QStringLiteral("\"%1 s ").arg(first, 0, 'f', 1)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Cyclist, close\"")));
        QVERIFY(text.contains(QStringLiteral("Across the boundary")));
        QVERIFY(!text.contains(QStringLiteral("Outside the span")));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\d+\\.\\d s \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"))),
                 qPrintable(text));

        if (!TestSupport::OnPath("pdftotext"))
            QSKIP("pdftotext (Debian package poppler-utils) is needed for the report's words.");
        const TestSupport::ToolRun run = TestSupport::RunTool({"pdftotext", pdfPath.toStdString(), "-"});
        QCOMPARE(run.exitCode, 0);
        const QString words = QString::fromStdString(run.out).simplified();
        QVERIFY2(words.contains(QStringLiteral("MARKS")), qPrintable(words));
        QVERIFY(words.contains(QStringLiteral("Cyclist, close")));
        QVERIFY(words.contains(QStringLiteral("Across the boundary")));
        QVERIFY(!words.contains(QStringLiteral("Outside the span")));
    }

    void aDamagedMarksFileNeverStopsThePlayer()
    {
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        const QByteArray damaged("{\"recordings\": [{\"path\": \"/card/REC", 34);
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        auto window = play();
        QVERIFY(window);
        QVERIFY(window->Marks().Marks().Marks().empty());
        QVERIFY(pauseAt(*window, 0, 1.5));
        dropWithNote(*window, QStringLiteral("after the damage"));
        QCOMPARE(window->Marks().Marks().Marks().size(), std::size_t(1));
        // The damaged file is kept beside, as it was.
        const QStringList aside = QDir(QFileInfo(storePath()).absolutePath())
                                      .entryList({QStringLiteral("marks.json.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(storePath()).absolutePath() + u'/' + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
    }

    void theStarMarksTheDrivesRowsAndFiltersTheList()
    {
        auto window = play();
        QVERIFY(window);
        CRecord* record = window->RecordPanel();
        QTRY_VERIFY_WITH_TIMEOUT(!record->Drives().empty(), kWaitMs);
        QVERIFY(!record->IsRowStarred(0));
        QTest::keyClick(window.get(), Qt::Key_Asterisk);
        QCOMPARE(window->Note()->NoteText(), PlayerText(kPlayerTextDriveStarred));
        QVERIFY(record->IsRowStarred(0));
        QVERIFY(record->IsRowStarred(1));
        QVERIFY(MarkStore(storePath()).IsStarred(front(0)));

        QTreeWidget* rows = FindControl<QTreeWidget>(record, CRecord::kRecordList);
        record->SetStarredOnly(true);
        QVERIFY(!rows->topLevelItem(0)->isHidden());
        QTest::keyClick(window.get(), Qt::Key_Asterisk);
        QCOMPARE(window->Note()->NoteText(), PlayerText(kPlayerTextDriveUnstarred));
        QVERIFY(!record->IsRowStarred(0));
        // Only starred drives show: none is left.
        QVERIFY(rows->topLevelItem(0)->isHidden());
        QVERIFY(rows->topLevelItem(1)->isHidden());
        record->SetStarredOnly(false);
        QVERIFY(!rows->topLevelItem(0)->isHidden());
    }
};

QTEST_MAIN(MarksTest)
#include "tst_marks.moc"
