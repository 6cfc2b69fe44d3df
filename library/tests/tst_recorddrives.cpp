// The record list's drives on a card made by make-drive: a drive of three
// recordings (front and rear, one hard brake), a lone recording after a pause,
// a drive of two the next day. The rows of a drive are shown together (the
// bracket, the shade, the hairline), its summary fills in the background on a
// second line of its first row and in the rows' tooltip, in the language and
// unit in use; selection and opening work as before.
#include "crecord.h"

#include "controlid.h"
#include "driverowdelegate.h"
#include "playersettings.h"
#include "recordingfiles.h"
#include "recordlistmodel.h"
#include "skiporfail.h"
#include "testdrive.h"
#include "uitexttable.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

class OpenRequestRecorder : public QObject {
public:
    int requests = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == kOpenRecordEvent) {
            ++requests;
            return true;
        }
        return QObject::event(e);
    }
};

// Whether any pixel of `area` in the image is within `tolerance` of `colour`.
bool holdsColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 12)
{
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

}  // namespace

class RecordDrivesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_card;
    TestSupport::DriveTruth m_first;  // the drive of three

    static QTreeWidget* list(CRecord& panel) { return FindControl<QTreeWidget>(&panel, CRecord::kRecordList); }

private slots:
    void initTestCase()
    {
        m_card = m_dir.filePath(QStringLiteral("card")) + u'/';
        const std::vector<std::string> small = {"--size", "64x36", "--fps", "5", "--seconds", "4", "--rear"};
        const struct {
            const char* folder;
            std::vector<std::string> options;
        } drives[] = {
            {"one", {"--files", "3", "--event", "5"}},
            {"two", {"--files", "1", "--start", "2024-05-01 13:00:00"}},
            {"three", {"--files", "2", "--start", "2024-05-02 08:00:00"}},
        };
        for (const auto& d : drives) {
            std::vector<std::string> options = d.options;
            options.insert(options.end(), small.begin(), small.end());
            const QString folder = m_dir.filePath(QString::fromLatin1(d.folder));
            if (const std::string why = TestSupport::MakeDrive(folder.toStdString(), options); !why.empty())
                KESTREL_QSKIP_OR_FAIL(why);
            QDir made(folder);
            QVERIFY(QDir().mkpath(m_card));
            for (const QString& name : made.entryList({QStringLiteral("*.MP4")}, QDir::Files))
                QVERIFY(made.rename(name, m_card + name));
        }
        m_first = TestSupport::ReadDriveTruth(m_dir.filePath(QStringLiteral("one")).toStdString());
        QCOMPARE(m_first.files, 3);
    }

    void init()
    {
        CurrentLanguage = kLanguageEnglish;
        ShowKMHMode = 1;
    }

    void theRowsOfADriveShowTogetherWithItsSummary()
    {
        CRecord panel;
        OpenRequestRecorder window;
        panel.SetOpenTarget(&window);
        panel.SetButtonFaces();
        panel.show();
        QSignalSpy done(&panel, &CRecord::eventCountsFinished);
        QCOMPARE(panel.LoadRecordFolder(m_card, RecordingExtensions()), 6);
        // Listed at once, grouped and summed up after.
        QVERIFY(panel.Drives().empty());
        QVERIFY(done.wait(60000));

        std::vector<int> sizes;
        for (const DriveSpan& d : panel.Drives())
            sizes.push_back(d.count);
        QCOMPARE(sizes, (std::vector<int>{3, 1, 2}));
        QCOMPARE(panel.DriveOfRow(2).firstRow, 0);
        QCOMPARE(panel.DriveOfRow(5).firstRow, 4);

        const std::optional<DriveSummary> summary = panel.DriveSummaryOfRow(1);
        QVERIFY(summary.has_value());
        QVERIFY(summary->complete());
        QCOMPARE(summary->recordings, 3);
        QCOMPARE(summary->eventCount, m_first.events);
        QVERIFY(qAbs(*summary->distanceMetres - m_first.distanceMetres) < 0.01);
        QVERIFY(qAbs(*summary->topSpeedKmh - m_first.topSpeedKmh) < 0.001);
        QCOMPARE(summary->durationSeconds, 12.0);

        // The first row of a drive of several is a line taller: its summary.
        QTreeWidget* l = list(panel);
        const QRect first = l->visualItemRect(l->topLevelItem(0));
        const QRect middle = l->visualItemRect(l->topLevelItem(1));
        const QRect lone = l->visualItemRect(l->topLevelItem(3));
        QVERIFY2(first.height() > middle.height() + 6, qPrintable(QStringLiteral("%1 %2").arg(first.height()).arg(middle.height())));
        QCOMPARE(lone.height(), middle.height());

        const QImage image = l->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const auto scaled = [ratio](const QRect& r) {
            return QRect(int(r.x() * ratio), int(r.y() * ratio), int(r.width() * ratio), int(r.height() * ratio));
        };
        // The bracket along the left edge of the drive of three, none beside the lone recording.
        for (const QRect& row : {first, middle})
            QVERIFY(holdsColour(image, scaled(QRect(1, row.center().y() - 1, 4, 3)), DriveRowDelegate::BracketColour()));
        QVERIFY(!holdsColour(image, scaled(QRect(0, lone.top() + 2, 6, lone.height() - 4)), DriveRowDelegate::BracketColour()));
        // The lone recording is the second drive: the other shade, where no text is.
        QVERIFY(holdsColour(image, scaled(QRect(lone.right() - 6, lone.center().y(), 4, 1)), DriveRowDelegate::OddDriveShade(), 3));
        // The summary line under the cells of the first row of the third drive
        // (row 0 is selected: its line is in the highlight's colours).
        const QRect fourth = l->visualItemRect(l->topLevelItem(4));
        const QRect otherLine(fourth.left() + 60, fourth.bottom() - 10, 200, 10);
        QVERIFY(holdsColour(image, scaled(otherLine), DriveRowDelegate::SummaryColour(), 40));

        // The tooltip names every figure, in the unit of the speed gauge and the player's language.
        const QString tip = panel.RowToolTipAt(middle.center());
        QVERIFY2(tip.contains(QStringLiteral("Drive of 3 recordings")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("Start: 2024-05-01 12:00:00")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("Duration: 0:12")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("Top speed: %1 km/h").arg(qRound(m_first.topSpeedKmh))), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("Events: %1").arg(m_first.events)), qPrintable(tip));
        ShowKMHMode = 0;
        QVERIFY2(panel.RowToolTipAt(middle.center()).contains(QStringLiteral(" mph")), qPrintable(tip));
        CurrentLanguage = 3;  // German
        QVERIFY2(panel.RowToolTipAt(middle.center()).contains(QStringLiteral("Fahrt aus 3 Aufnahmen")), qPrintable(tip));

        // Selecting and opening a row of a drive work as for any row.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, middle.center());
        QCOMPARE(CurrentRecordIndex, 1);
        QTest::keyClick(l, Qt::Key_Return);
        QCOMPARE(window.requests, 1);
        QCOMPARE(panel.SelectedRecordPath(), m_card + QString::fromStdString(m_first.recordings[1].front));
        panel.StopPreview();
    }

    void aNewListingDropsTheDrivesOfTheOldOne()
    {
        CRecord panel;
        panel.SetButtonFaces();
        QSignalSpy done(&panel, &CRecord::eventCountsFinished);
        QCOMPARE(panel.LoadRecordFolder(m_card, RecordingExtensions()), 6);
        QVERIFY(done.wait(60000));
        QCOMPARE(int(panel.Drives().size()), 3);
        // Two files chosen on their own: a drive of its own each until grouped anew.
        FillRecordListFromFiles({m_card + QString::fromStdString(m_first.recordings[0].front)});
        QVERIFY(panel.Drives().empty());
        QCOMPARE(panel.DriveOfRow(0).count, 0);
        QVERIFY(!panel.DriveSummaryOfRow(0).has_value());
        QTRY_COMPARE_WITH_TIMEOUT(int(panel.Drives().size()), 1, 30000);
        QCOMPARE(panel.DriveOfRow(0).count, 1);
        panel.StopPreview();
    }
};

QTEST_MAIN(RecordDrivesTest)
#include "tst_recorddrives.moc"
