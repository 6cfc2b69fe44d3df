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
#include "recordingkind.h"
#include "recordlistmodel.h"
#include "skiporfail.h"
#include "testdrive.h"
#include "uitexttable.h"

#include <QApplication>
#include <QFile>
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

// The light pixels of an area (the letters on the list's dark rows), so rows
// whose shades differ still compare by their text alone.
QImage lettersOf(const QImage& image, const QRect& area)
{
    QImage mask(area.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (qGray(image.pixel(area.left() + x, area.top() + y)) > 150)
                mask.setPixel(x, y, 1);
    return mask;
}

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
        PlayerSettingsPath = m_dir.filePath(QStringLiteral("ZELPlayer.ini"));
        QFile::remove(PlayerSettingsPath);
    }

    void eventAndParkingRecordingsAreMarkedAndCanLeadTheList()
    {
        // The drive of three as the camera wrote it, then a recording it locked
        // after a knock and one it made while parked: each is a drive of its own,
        // and the list says which.
        const QString card = m_dir.filePath(QStringLiteral("kinds")) + u'/';
        QVERIFY(QDir().mkpath(card));
        for (const auto& r : m_first.recordings) {
            const QString name = QString::fromStdString(r.front);
            QVERIFY(QFile::copy(m_card + name, card + name));
        }
        const QString front = m_card + QString::fromStdString(m_first.recordings[0].front);
        const QString event = QStringLiteral("2024_0501_140000_EVT_0001.MP4");
        const QString parking = QStringLiteral("2024_0501_150000_PARK_0002.MP4");
        QVERIFY(QFile::copy(front, card + event));
        QVERIFY(QFile::copy(front, card + parking));
        QCOMPARE(RecordingKindOf(card + event), RecordingKind::Event);
        QCOMPARE(RecordingKindOf(card + parking), RecordingKind::Parking);

        CRecord panel;
        panel.SetButtonFaces();
        panel.show();
        QSignalSpy done(&panel, &CRecord::eventCountsFinished);
        QCOMPARE(panel.LoadRecordFolder(card, RecordingExtensions()), 5);
        QVERIFY(done.wait(60000));
        QTreeWidget* l = list(panel);
        const auto rowOf = [&](const QString& name) {
            for (int row = 0; row < l->topLevelItemCount(); ++row)
                if (panel.cell(row, RecordRowStore::kFileNameColumn) == name)
                    return row;
            return -1;
        };
        const int eventRow = rowOf(event), parkingRow = rowOf(parking);
        QVERIFY(eventRow > 0 && parkingRow > 0);
        QCOMPARE(panel.DriveOfRow(eventRow).count, 1);
        QCOMPARE(panel.DriveSummaryOfRow(eventRow)->kind, RecordingKind::Event);
        QCOMPARE(panel.DriveSummaryOfRow(parkingRow)->kind, RecordingKind::Parking);
        QCOMPARE(panel.DriveSummaryOfRow(1)->kind, RecordingKind::Driving);

        // A line of its own under each, led by its tag in its colour.
        const QRect middle = l->visualItemRect(l->topLevelItem(1));
        const QImage image = l->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        for (const int row : {eventRow, parkingRow})
            QVERIFY(l->visualItemRect(l->topLevelItem(row)).height() > middle.height() + 6);
        const auto lineOf = [&](int row) {
            const QRect r = l->visualItemRect(l->topLevelItem(row));
            return QRect(int(r.left() * ratio), int((r.bottom() - 10) * ratio), int(r.width() * ratio), int(10 * ratio));
        };
        QVERIFY(holdsColour(image, lineOf(eventRow), DriveRowDelegate::TagColour(RecordingKind::Event), 30));
        QVERIFY(holdsColour(image, lineOf(parkingRow), DriveRowDelegate::TagColour(RecordingKind::Parking), 30));
        QVERIFY(!holdsColour(image, lineOf(parkingRow), DriveRowDelegate::TagColour(RecordingKind::Event), 30));

        // The tooltip names the kind instead of counting "a drive of 1", in every language.
        const QPoint eventPoint = l->visualItemRect(l->topLevelItem(eventRow)).center();
        QString tip = panel.RowToolTipAt(eventPoint);
        QVERIFY2(tip.contains(QStringLiteral("Event recording\nStart: ")), qPrintable(tip));
        QVERIFY2(!tip.contains(QStringLiteral("Drive of")), qPrintable(tip));
        CurrentLanguage = kLanguageGerman;
        tip = panel.RowToolTipAt(l->visualItemRect(l->topLevelItem(parkingRow)).center());
        QVERIFY2(tip.contains(QStringLiteral("Parkaufnahme\nBeginn: ")), qPrintable(tip));
        CurrentLanguage = kLanguageEnglish;

        // Event recordings first: the locked one leads, the drive of three stays whole
        // after it, and the choice is remembered.
        QSignalSpy again(&panel, &CRecord::eventCountsFinished);
        panel.SetEventsFirst(true);
        QCOMPARE(panel.cell(0, RecordRowStore::kFileNameColumn), event);
        QVERIFY(again.wait(60000));
        QCOMPARE(panel.DriveOfRow(1).firstRow, 1);
        QCOMPARE(panel.DriveOfRow(1).count, 3);
        QCOMPARE(ReadEventsFirst(), true);
        panel.SetEventsFirst(false);
        QCOMPARE(panel.cell(0, RecordRowStore::kFileNameColumn), QString::fromStdString(m_first.recordings[0].front));
        QCOMPARE(ReadEventsFirst(), false);
        panel.StopPreview();
    }

    void aNameCutShortKeepsTheEndThatTellsFilesApart()
    {
        // Two names alike but for the letters at their end, too long for the
        // name's column: each row must still show its own end.
        const QString card = m_dir.filePath(QStringLiteral("long")) + u'/';
        QVERIFY(QDir().mkpath(card));
        const QString front = m_card + QString::fromStdString(m_first.recordings[0].front);
        const QString stem = QStringLiteral("2024_0501_120000_0001_the_front_camera_of_a_long_named_card");
        for (const QString& name : {QStringLiteral("0_first.MP4"), stem + QStringLiteral("_A.MP4"), stem + QStringLiteral("_B.MP4")})
            QVERIFY(QFile::copy(front, card + name));
        CRecord panel;
        panel.SetButtonFaces();
        panel.show();
        QCOMPARE(panel.LoadRecordFolder(card, RecordingExtensions()), 3);
        QTreeWidget* l = list(panel);
        QVERIFY(!panel.CutNameAt(l->visualItemRect(l->topLevelItem(1)).center()).isEmpty());
        const QImage image = l->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const auto nameCell = [&](int row) {
            const QRect r = l->visualRect(l->model()->index(row, RecordRowStore::kFileNameColumn));
            return QRect(int(r.left() * ratio), int(r.top() * ratio), int(r.width() * ratio),
                         int(l->visualRect(l->model()->index(2, 0)).height() * ratio));
        };
        QVERIFY2(lettersOf(image, nameCell(1)) != lettersOf(image, nameCell(2)),
                 "the two names show alike: their ends are cut off");
        panel.StopPreview();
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

    // A middle file the camera left empty is no recording of the drive: the tooltip counts the
    // recordings that play and their length, and says that one is damaged.
    void aDamagedMiddleFileIsNamedNotCounted()
    {
        const QString folder = m_dir.filePath(QStringLiteral("damaged")) + u'/';
        if (const std::string why = TestSupport::MakeDrive(
                folder.toStdString(), {"--files", "3", "--seconds", "3", "--size", "64x36", "--fps", "5"});
            !why.empty())
            KESTREL_QSKIP_OR_FAIL(why);
        const TestSupport::DriveTruth truth = TestSupport::ReadDriveTruth(folder.toStdString());
        QFile middle(folder + QString::fromStdString(truth.recordings[1].front));
        QVERIFY(middle.resize(0));

        CRecord panel;
        panel.SetButtonFaces();
        panel.show();
        QSignalSpy done(&panel, &CRecord::eventCountsFinished);
        QCOMPARE(panel.LoadRecordFolder(folder, RecordingExtensions()), 3);
        QVERIFY(done.wait(60000));
        QCOMPARE(panel.Drives().size(), std::size_t(1));
        const QTreeWidget* l = list(panel);
        const QPoint last = l->visualItemRect(l->topLevelItem(2)).center();
        const QString tip = panel.RowToolTipAt(last);
        QVERIFY2(tip.contains(QStringLiteral("Drive of 2 recordings")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("1 damaged recording")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("Duration: 0:06")), qPrintable(tip));
        CurrentLanguage = 3;  // German
        QVERIFY2(panel.RowToolTipAt(last).contains(QStringLiteral("1 beschädigte Aufnahme")), qPrintable(tip));
        panel.StopPreview();
    }

    void theListHandsItsGroupingToThePlayer()
    {
        CRecord panel;
        panel.SetButtonFaces();
        QSignalSpy done(&panel, &CRecord::eventCountsFinished);
        QCOMPARE(panel.LoadRecordFolder(m_card, RecordingExtensions()), 6);
        const QString second = m_card + QString::fromStdString(m_first.recordings[1].front);
        // Not grouped yet: the player groups the drive itself meanwhile.
        QVERIFY(!panel.GroupedDriveOf(second));
        QVERIFY(done.wait(60000));
        const std::optional<Drive> grouped = panel.GroupedDriveOf(second);
        QVERIFY(grouped);
        // The same drive as grouping it alone finds, without reading a header again.
        const Drive found = DriveOfRecording(second);
        QCOMPARE(grouped->count(), 3);
        QCOMPARE(grouped->count(), found.count());
        for (int i = 0; i < found.count(); ++i) {
            QCOMPARE(grouped->recording(i).file(), found.recording(i).file());
            QCOMPARE(grouped->recording(i).durationSeconds, found.recording(i).durationSeconds);
            QCOMPARE(grouped->recording(i).row, i);
        }
        QCOMPARE(grouped->indexOf(second), 1);
        QVERIFY(!panel.GroupedDriveOf(m_card + QStringLiteral("nothing.mp4")));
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
