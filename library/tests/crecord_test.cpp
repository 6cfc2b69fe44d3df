// The record list panel with real recordings: LOAD through the file-dialog
// seam, selection and preview, OPEN and double click handing the recording to
// the main window, Previous/Next staying inside the list, relabelling.
#include "crecord.h"

#include "controlid.h"
#include "gstobjectcensus.h"
#include "recordlistmodel.h"
#include "skiporfail.h"
#include "telemetryrecordformat.h"
#include "testrecording.h"
#include "uiseam.h"
#include "uitexttable.h"
#include "videosurface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

// Stands in for the main window: counts open requests and notes what the
// panel wanted opened at the moment each arrived.
class OpenRequestRecorder : public QObject {
public:
    // The panel whose selection is read when an open request arrives; while it is null every
    // request is recorded as an empty string.
    CRecord* panel = nullptr;
    // One entry per open request, in arrival order, so tests can check both how many requests came
    // and which file each one meant.
    QStringList paths;

protected:
    // The selection is read at delivery time, not when the request was made, so a posted request
    // records what the panel selects once the event loop hands it over. Returning true marks the
    // request handled, and any other event goes to QObject.
    bool event(QEvent* e) override
    {
        if (e->type() == kOpenRecordEvent) {
            paths << (panel ? panel->SelectedRecordPath() : QString());
            return true;
        }
        return QObject::event(e);
    }
};

// True only when the file opens and every byte is written. An empty QByteArray writes zero bytes,
// and 0 == 0 still succeeds, so empty files can be made. Opening with WriteOnly replaces an
// existing file's contents, which lets a test rewrite SETUP.INI.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A 10-second log (100 records) with X forces at the given samples.
QByteArray logWithForces(const std::vector<std::pair<int, double>>& xs)
{
    // Built as one text and converted once at the end, with records separated by CRLF.
    std::string text;
    // Record i is stamped i / 10 with integer division, so seconds 0 to 9 each get ten records.
    // For example, index 20 falls in second 2 and index 99 in second 9.
    for (int i = 0; i < 100; ++i) {
        TelemetrySample s;
        s.accelZ = 0.98;
        // accelX is set only at the listed indices; if an index is listed twice, the later pair
        // wins. Every record gets accelZ 0.98 whatever the list holds.
        for (const auto& [at, x] : xs) {
            if (at == i)
                s.accelX = x;
        }
        text += FormatTelemetryRecord(s, i / 10) + "\r\n";
    }
    return QByteArray::fromStdString(text);
}

}  // namespace

// Drives a real CRecord against files made once in a temporary directory. Globals such as
// RecordFolder and CurrentRecordIndex are shared between tests and reset in init.
class CRecordTest : public QObject {
    Q_OBJECT

private:
    // Every folder the tests use lives here, so nothing is written outside it.
    QTemporaryDir m_dir;
    QString m_card;        // three playable recordings and a stray file
    QString m_dummies;     // files that only look like recordings
    QString m_empty;
    QStringList m_names;   // recordings of m_card in list order, filled by the first load
    // An empty list stands for the user cancelling the dialog.
    QStringList m_chosen;  // what the open-file seam answers
    // Counts open-file dialogs across one test, because init resets it.
    int m_dialogs = 0;
    // The filter of the most recent dialog request.
    QString m_lastFilter;

    // panel owns the widget under test and mainWindow owns the recorder it sends to; saved counts
    // calls of the save-folder callback.
    struct Panel {
        std::unique_ptr<CRecord> panel;
        std::unique_ptr<OpenRequestRecorder> mainWindow;
        int saved = 0;
    };

    // Wires the recorder both ways: the recorder reads the panel's selection, and the panel sends
    // open requests to the recorder. The raw pointer in the callback stays valid after return
    // because the Panel sits on the heap, and moving the unique_ptr does not move the struct.
    // show() is needed for visibility checks and for clicks on the list viewport.
    std::unique_ptr<Panel> makePanel()
    {
        auto p = std::make_unique<Panel>();
        p->panel = std::make_unique<CRecord>();
        p->mainWindow = std::make_unique<OpenRequestRecorder>();
        p->mainWindow->panel = p->panel.get();
        p->panel->SetOpenTarget(p->mainWindow.get());
        p->panel->SetButtonFaces();
        Panel* raw = p.get();
        p->panel->SetSaveFolderCallback([raw] { ++raw->saved; });
        p->panel->show();
        return p;
    }

    // Counts this process's open descriptors through the Linux /proc listing.
    static int openDescriptors()
    {
        return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    }
    static QTreeWidget* list(CRecord& panel) { return FindControl<QTreeWidget>(&panel, CRecord::kRecordList); }
    static QFrame* previewArea(CRecord& panel) { return FindControl<QFrame>(&panel, CRecord::kPreviewArea); }
    // One direct child of the preview area per live preview and none without one, so 1 after a row
    // change means the old preview was removed.
    static int surfaces(CRecord& panel)
    {
        return previewArea(panel)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
    }
    // Viewport coordinates, the ones visualItemRect gives and mouse events on the viewport expect.
    static QPoint rowCentre(CRecord& panel, int row)
    {
        QTreeWidget* l = list(panel);
        return l->visualItemRect(l->topLevelItem(row)).center();
    }
    // With ControlModifier a click on a selected row deselects it while the focus stays on that
    // row.
    static void clickRow(CRecord& panel, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(list(panel)->viewport(), Qt::LeftButton, modifiers, rowCentre(panel, row));
    }

    // Loads m_card through LOAD as the user would.
    void loadCard(CRecord& panel)
    {
        // The panel lists the folder of the chosen file, so picking one recording loads all of
        // m_card.
        m_chosen = {m_card + QStringLiteral("REC0002.asf")};
        QTest::mouseClick(FindControl(&panel, CRecord::kLoadButton), Qt::LeftButton);
    }

    // Empty when made, else why not.
    static std::string makeRecording(const QString& path)
    {
        return TestSupport::MakeRecording(QFile::encodeName(path).toStdString(),
                                          {"--seconds", "1", "--width", "160", "--height", "120", "--no-log"});
    }

private slots:
    void initTestCase()
    {
        // Every GStreamer object the panel's previews make is counted.
        gst_init(nullptr, nullptr);
        GstObjectCensus::Instance();
        QVERIFY(m_dir.isValid());
        // Folders end in '/' so file names can be appended directly, and comparisons with
        // RecordFolder expect that slash.
        m_card = m_dir.filePath(QStringLiteral("card")) + u'/';
        m_dummies = m_dir.filePath(QStringLiteral("dummies")) + u'/';
        m_empty = m_dir.filePath(QStringLiteral("empty")) + u'/';
        for (const QString& folder : {m_card, m_dummies, m_empty})
            QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"REC0001.asf", "REC0002.asf", "REC0003.asf"}) {
            // A recording that cannot be made is reported through KESTREL_QSKIP_OR_FAIL with the
            // maker's own message.
            if (const std::string notMade = makeRecording(m_card + QLatin1String(name)); !notMade.empty())
                KESTREL_QSKIP_OR_FAIL(notMade);
        }
        // A non-video file in the card folder; RecordCount 3 later shows that it is left out of
        // the list.
        QVERIFY(writeFile(m_card + QStringLiteral("notes.txt"), "not a recording"));
        // Two .asf files with no playable content, one of them zero bytes, for the
        // undisplayable-recording test.
        QVERIFY(writeFile(m_dummies + QStringLiteral("broken.asf"), "not really a recording"));
        QVERIFY(writeFile(m_dummies + QStringLiteral("empty.asf"), ""));

        // Replaces the real file dialog for the whole run: each call is counted, its filter noted
        // and m_chosen returned. cleanupTestCase removes the hook.
        UiSeam::openHook = [this](QWidget*, const OpenFileRequest& request) {
            ++m_dialogs;
            m_lastFilter = request.filter;
            return m_chosen;
        };
    }

    // Runs before every test function. These globals persist across tests, so a stale language,
    // folder or dialog count would leak from one test into the next.
    void init()
    {
        CurrentLanguage = kLanguageEnglish;
        RecordFolder.clear();
        m_dialogs = 0;
        m_chosen.clear();
    }

    void cleanupTestCase() { UiSeam::ResetHooks(); }

    void loadListsTheFolderSelectsAndPreviewsTheFirstRow()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        // OPEN is disabled until a list exists.
        QVERIFY(!FindControl(&panel, CRecord::kOpenButton)->isEnabled());
        loadCard(panel);

        QCOMPARE(m_dialogs, 1);
        QCOMPARE(m_lastFilter, QStringLiteral("Video file (*.asf *.mp4 *.mov *.mkv *.ts)"));
        QCOMPARE(RecordFolder, m_card);
        // The folder is saved once per accepted load.
        QCOMPARE(p->saved, 1);
        QCOMPARE(RecordCount, 3);
        QCOMPARE(list(panel)->topLevelItemCount(), 3);
        QCOMPARE(CurrentRecordIndex, 0);
        QCOMPARE(list(panel)->currentIndex().row(), 0);
        QVERIFY(list(panel)->topLevelItem(0)->isSelected());
        // Numbers are four digits with two leading spaces.
        QCOMPARE(panel.cell(0, RecordRowStore::kNumberColumn), QStringLiteral("  0001"));
        QCOMPARE(panel.SelectedRecordPath(), m_card + panel.cell(0, RecordRowStore::kFileNameColumn));
        QVERIFY(panel.HasPreview());
        QVERIFY(previewArea(panel)->isVisible());
        QCOMPARE(surfaces(panel), 1);
        // Paused on its first frame.
        auto* surface = previewArea(panel)->findChild<VideoSurface*>();
        QVERIFY(surface);
        // Decoding is asynchronous, so the test waits up to 30 seconds for the first frame.
        QTRY_VERIFY_WITH_TIMEOUT(!surface->frame().isNull(), 30000);
        QCOMPARE(surface->size(), previewArea(panel)->size());
        QVERIFY(FindControl(&panel, CRecord::kOpenButton)->isEnabled());
        QVERIFY(p->mainWindow->paths.isEmpty());
    }

    // An empty answer from the hook stands for a cancelled dialog: the dialog count rises to 2,
    // while the folder, the save count and the selection stay as the first load left them.
    void cancellingLoadChangesNothing()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        const QString selected = panel.SelectedRecordPath();
        m_chosen.clear();
        QTest::mouseClick(FindControl(&panel, CRecord::kLoadButton), Qt::LeftButton);
        QCOMPARE(m_dialogs, 2);
        QCOMPARE(p->saved, 1);
        QCOMPARE(RecordCount, 3);
        QCOMPARE(RecordFolder, m_card);
        QCOMPARE(panel.SelectedRecordPath(), selected);
    }

    void clickingAnotherRowPreviewsItAndOpenSendsExactlyThatFile()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        QSignalSpy previews(&panel, &CRecord::previewStarted);

        // Moving from row 0 to row 2 starts exactly one preview, and its signal argument is the
        // full path.
        clickRow(panel, 2);
        QCOMPARE(previews.count(), 1);
        const QString third = m_card + panel.cell(2, RecordRowStore::kFileNameColumn);
        QCOMPARE(previews.first().first().toString(), third);
        QCOMPARE(CurrentRecordIndex, 2);
        QCOMPARE(surfaces(panel), 1);  // the previous preview is gone

        QTest::mouseClick(FindControl(&panel, CRecord::kOpenButton), Qt::LeftButton);
        // Sent, not posted: handled before the click returns.
        QCOMPARE(p->mainWindow->paths, QStringList{third});
        // OPEN also copies the row's number and name into the current-record globals.
        QCOMPARE(CurrentRecordNumber, QStringLiteral("  0003"));
        QCOMPARE(CurrentRecordName, panel.cell(2, RecordRowStore::kFileNameColumn));
    }

    // Previews follow changes of the focused row, not of the selection. A Ctrl click and a plain
    // click on row 1 toggle selection without moving the focus, so the count stays at 1.
    void reselectingTheFocusedRowStartsNoNewPreview()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        QSignalSpy previews(&panel, &CRecord::previewStarted);

        clickRow(panel, 1);
        QCOMPARE(previews.count(), 1);
        clickRow(panel, 1, Qt::ControlModifier);  // deselected, keeps the focus
        QVERIFY(!list(panel)->topLevelItem(1)->isSelected());
        QCOMPARE(list(panel)->currentIndex().row(), 1);
        clickRow(panel, 1);
        QVERIFY(list(panel)->topLevelItem(1)->isSelected());
        QCOMPARE(previews.count(), 1);
        // A row without the focus is previewed again.
        clickRow(panel, 0);
        QCOMPARE(previews.count(), 2);
    }

    // From row 0, two Down presses reach rows 1 and 2, giving one preview each and leaving index
    // 2.
    void arrowKeysPreviewEachRowTheyReach()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        QSignalSpy previews(&panel, &CRecord::previewStarted);
        list(panel)->setFocus();
        QTest::keyClick(list(panel), Qt::Key_Down);
        QTest::keyClick(list(panel), Qt::Key_Down);
        QCOMPARE(previews.count(), 2);
        QCOMPARE(CurrentRecordIndex, 2);
        QCOMPARE(surfaces(panel), 1);
    }

    // Leaks are measured by comparing GStreamer object counts and open descriptors before and
    // after many preview swaps.
    void steppingThroughTheListLeavesNoEngineBehind()
    {
        // Each row reached is a preview engine made and released: a day's
        // card stepped through with the arrow keys must not use up the
        // process's descriptors.
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        list(panel)->setFocus();
        const auto step = [&](int times) {
            for (int i = 0; i < times; ++i) {
                // i % 4 gives Down, Down, Up, Up, so rows run 0→1→2→1→0 and never leave the
                // three-row list; 20 steps are five such cycles.
                QTest::keyClick(list(panel), i % 4 < 2 ? Qt::Key_Down : Qt::Key_Up);
                // Flushing deferred deletes after each key ensures that replaced previews are
                // really destroyed before the next one is made.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        };
        // Measured with no preview on screen: a live preview's buffer pools
        // and descriptors vary with how far its pipeline has got.
        const auto released = [&] {
            panel.StopPreview();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // The first four steps warm up, so allocations made only once land in the baseline rather
        // than counting as growth.
        step(4);
        released();
        GstObjectCensus& census = GstObjectCensus::Instance();
        const QMap<QString, int> objects = census.Settled();
        const int descriptors = openDescriptors();
        step(20);
        QCOMPARE(surfaces(panel), 1);
        released();
        const QStringList grown =
            census.GrownAfterSettling(objects, [&] { return openDescriptors() <= descriptors; });
        QVERIFY2(grown.isEmpty(), qPrintable(grown.join(QStringLiteral(", "))));
        // Not one more (a few the first ones opened may have gone since).
        QVERIFY2(openDescriptors() <= descriptors,
                 qPrintable(QStringLiteral("%1 open, %2 before").arg(openDescriptors()).arg(descriptors)));
    }

    // Return on a selected row opens it without a dialog; with no selection it falls through to
    // LOAD, and Escape does not hide the panel.
    void returnOnASelectedRowOpensItElseLoadAndEscapeGoesToTheMainWindow()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        const int dialogs = m_dialogs;  // the load's own
        QTreeWidget* l = list(panel);
        l->setFocus();
        QTest::keyClick(l, Qt::Key_Down);
        QTest::keyClick(l, Qt::Key_Return);
        // Down moved to row 1, so row 1's file is sent and the index follows.
        QCOMPARE(p->mainWindow->paths, QStringList{m_card + panel.cell(1, RecordRowStore::kFileNameColumn)});
        QCOMPARE(CurrentRecordIndex, 1);
        QCOMPARE(m_dialogs, dialogs);
        // Without a selected row Return still presses the default button, LOAD.
        clickRow(panel, 1, Qt::ControlModifier);
        QVERIFY(l->selectedItems().isEmpty());
        m_chosen.clear();  // the user cancels the dialog
        QTest::keyClick(l, Qt::Key_Return);
        QCOMPARE(m_dialogs, dialogs + 1);
        QCOMPARE(p->mainWindow->paths.size(), 1);
        QTest::keyClick(l, Qt::Key_Escape);
        QVERIFY(panel.isVisible());  // a panel is not closed like a dialog
    }

    // Ctrl clicking row 0 leaves nothing selected, and OPEN then sends no request.
    void openWithoutASelectionDoesNothing()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        clickRow(panel, 0, Qt::ControlModifier);
        QVERIFY(list(panel)->selectedItems().isEmpty());
        QTest::mouseClick(FindControl(&panel, CRecord::kOpenButton), Qt::LeftButton);
        QVERIFY(p->mainWindow->paths.isEmpty());
    }

    // A left double click on a row opens it; a double click on empty space clears the current
    // record.
    void doubleClickOpensTheRowUnderThePointer()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        clickRow(panel, 1);
        QTest::mouseDClick(list(panel)->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(panel, 1));
        QCOMPARE(p->mainWindow->paths, QStringList{m_card + panel.cell(1, RecordRowStore::kFileNameColumn)});
        QCOMPARE(CurrentRecordIndex, 1);
        QCOMPARE(CurrentRecordNumber, QStringLiteral("  0002"));

        // Beside the rows: no record is chosen and nothing is opened.
        const QPoint below(10, list(panel)->viewport()->height() - 3);
        QVERIFY(!list(panel)->indexAt(below).isValid());
        QTest::mouseDClick(list(panel)->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        QCOMPARE(CurrentRecordIndex, -1);
        QCOMPARE(p->mainWindow->paths.size(), 1);
    }

    // Runs the same check once for the OPEN button and once for a double click.
    void openAndDoubleClickOpenTheHighlightedRowAfterASteppedOpen_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("OPEN") << false;
        QTest::newRow("double click") << true;
    }

    // After Next, CurrentRecordIndex is 1 but the highlight is still row 0. Both OPEN and a double
    // click then send row 0 again, so they follow the highlight, not the current index.
    void openAndDoubleClickOpenTheHighlightedRowAfterASteppedOpen()
    {
        QFETCH(bool, doubleClick);
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        // Next opens row 1 while the highlight stays on row 0.
        panel.SelectNextRecord();
        // Next posts its request, so it is delivered here before the paths are compared.
        QCoreApplication::sendPostedEvents(p->mainWindow.get());
        const QString second = m_card + panel.cell(1, RecordRowStore::kFileNameColumn);
        QCOMPARE(p->mainWindow->paths, QStringList{second});
        QVERIFY(list(panel)->topLevelItem(0)->isSelected());

        if (doubleClick) {
            // The first click lands on the row already selected: no new preview.
            clickRow(panel, 0);
            QTest::mouseDClick(list(panel)->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(panel, 0));
        } else {
            QTest::mouseClick(FindControl(&panel, CRecord::kOpenButton), Qt::LeftButton);
        }
        const QString first = m_card + panel.cell(0, RecordRowStore::kFileNameColumn);
        QCOMPARE(p->mainWindow->paths, (QStringList{second, first}));
        QCOMPARE(CurrentRecordIndex, 0);
        QCOMPARE(CurrentRecordNumber, QStringLiteral("  0001"));
        QCOMPARE(panel.SelectedRecordPath(), first);
    }

    // Non-left buttons must neither open a row nor, beside the rows, clear the current record.
    void onlyTheLeftButtonsDoubleClickOpens_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }

    void onlyTheLeftButtonsDoubleClickOpens()
    {
        QFETCH(int, button);
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        clickRow(panel, 1);
        QTest::mouseDClick(list(panel)->viewport(), Qt::MouseButton(button), Qt::NoModifier, rowCentre(panel, 1));
        QVERIFY(p->mainWindow->paths.isEmpty());
        // Beside the rows it does not unset the current record either.
        const QPoint below(10, list(panel)->viewport()->height() - 3);
        QTest::mouseDClick(list(panel)->viewport(), Qt::MouseButton(button), Qt::NoModifier, below);
        QVERIFY(p->mainWindow->paths.isEmpty());
        QCOMPARE(CurrentRecordIndex, 1);
        // The left button still opens the row.
        QTest::mouseDClick(list(panel)->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(panel, 1));
        QCOMPARE(p->mainWindow->paths, QStringList{m_card + panel.cell(1, RecordRowStore::kFileNameColumn)});
    }

    void previousAndNextStayInsideTheList_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        // -1 cannot mark a refusal because it already means no current row, so -2 is the sentinel.
        QTest::addColumn<int>("expected");  // -2: refused
        QTest::newRow("next from the middle") << 1 << true << 2;
        QTest::newRow("previous from the middle") << 1 << false << 0;
        QTest::newRow("next from the last row") << 2 << true << -2;
        QTest::newRow("previous from the first row") << 0 << false << -2;
        QTest::newRow("previous with no current row") << -1 << false << -2;
        QTest::newRow("next with no current row") << -1 << true << 0;
        // 7 lies past the last of the three rows, so Next is refused instead of wrapping or
        // clamping.
        QTest::newRow("next from past the end") << 7 << true << -2;
    }

    // Sets CurrentRecordIndex directly to reach each start state, and plants the name "before" so
    // an unwanted change shows.
    void previousAndNextStayInsideTheList()
    {
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        const QString selectedBefore = panel.SelectedRecordPath();
        QSignalSpy previews(&panel, &CRecord::previewStarted);
        CurrentRecordIndex = start;
        CurrentRecordName = QStringLiteral("before");

        // Each call either refuses, leaving every value unchanged, or moves one row, starts one
        // preview and posts one open request.
        forward ? panel.SelectNextRecord() : panel.SelectPreviousRecord();
        // Posted: it reaches the main window after the caller's handler.
        QVERIFY(p->mainWindow->paths.isEmpty());
        QCoreApplication::sendPostedEvents(p->mainWindow.get());

        if (expected == -2) {
            QCOMPARE(CurrentRecordIndex, start);
            QCOMPARE(CurrentRecordName, QStringLiteral("before"));
            QCOMPARE(previews.count(), 0);
            QCOMPARE(panel.SelectedRecordPath(), selectedBefore);
            QVERIFY(p->mainWindow->paths.isEmpty());
            return;
        }
        const QString name = panel.cell(expected, RecordRowStore::kFileNameColumn);
        QCOMPARE(CurrentRecordIndex, expected);
        QCOMPARE(CurrentRecordName, name);
        QCOMPARE(CurrentRecordNumber, panel.cell(expected, RecordRowStore::kNumberColumn));
        QCOMPARE(previews.count(), 1);
        QCOMPARE(p->mainWindow->paths, QStringList{m_card + name});
        // The list's highlight stays where the user left it.
        QCOMPARE(list(panel)->currentIndex().row(), 0);
    }

    // After the load the index is 0; five Nexts go to 1 and then 2, and the last three are
    // refused, so exactly two requests arrive.
    void rapidNextPressesStopAtTheLastRow()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        for (int i = 0; i < 5; ++i)
            panel.SelectNextRecord();
        QCoreApplication::sendPostedEvents(p->mainWindow.get());
        QCOMPARE(CurrentRecordIndex, 2);
        QCOMPARE(p->mainWindow->paths.size(), 2);
    }

    void recordingsThatCannotBeShownLeaveTheListUsable()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        // Listing by ".asf" counts both dummy files even though neither can be played.
        QCOMPARE(panel.LoadRecordFolder(m_dummies, QStringLiteral(".asf")), 2);
        // A file that cannot be decoded gets no preview surface, yet it can still be selected and
        // opened.
        QCOMPARE(surfaces(panel), 0);
        clickRow(panel, 1);
        QCOMPARE(CurrentRecordIndex, 1);
        QCOMPARE(surfaces(panel), 0);
        QTest::mouseClick(FindControl(&panel, CRecord::kOpenButton), Qt::LeftButton);
        QCOMPARE(p->mainWindow->paths, QStringList{m_dummies + panel.cell(1, RecordRowStore::kFileNameColumn)});
    }

    void loadingAnEmptyFolderClearsTheListAndOpen()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        // The folder is passed without its trailing slash, and RecordFolder comes back with it, so
        // the panel adds the separator.
        QCOMPARE(panel.LoadRecordFolder(m_empty.chopped(1), QStringLiteral(".asf")), 0);
        QCOMPARE(RecordFolder, m_empty);
        QCOMPARE(list(panel)->topLevelItemCount(), 0);
        QCOMPARE(CurrentRecordIndex, -1);
        QVERIFY(!FindControl(&panel, CRecord::kOpenButton)->isEnabled());
    }

    // Initialise lists the saved folder from an earlier run, and because it is not a new choice it
    // does not save again (saved stays 0).
    void initialisationListsTheFolderOfThePreviousRun()
    {
        RecordFolder = m_card;
        auto p = makePanel();
        CRecord& panel = *p->panel;
        QCOMPARE(RecordCount, 0);
        panel.Initialise();
        QCOMPARE(RecordCount, 3);
        QCOMPARE(CurrentRecordIndex, 0);
        QVERIFY(panel.HasPreview());
        QCOMPARE(p->saved, 0);
    }

    // Rows keep the order the files are given and are numbered by position, so REC0001.asf in row
    // 1 shows "  0002". A row index past the end yields an empty string.
    void theListHoldsTheRowsOfTheModel()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        FillRecordListFromFiles({m_card + QStringLiteral("REC0003.asf"), m_card + QStringLiteral("REC0001.asf")});
        QCOMPARE(list(panel)->topLevelItemCount(), 2);
        QCOMPARE(panel.cell(1, RecordRowStore::kNumberColumn), QStringLiteral("  0002"));
        QCOMPARE(panel.cell(1, RecordRowStore::kFileNameColumn), QStringLiteral("REC0001.asf"));
        QCOMPARE(panel.cell(1, RecordRowStore::kEventColumn), QString());
        QCOMPARE(panel.cell(2, RecordRowStore::kFileNameColumn), QString());
        // Filling from files sets no current row, so no preview starts, yet OPEN is enabled.
        QVERIFY(!panel.HasPreview());  // the open-file command selects nothing
        QVERIFY(FindControl(&panel, CRecord::kOpenButton)->isEnabled());
    }

    // Only X forces differ between logs. With SETUP.INI at 0.70: A has 1.4, -1.2 and 0.8 giving 3,
    // B and D have 0.8 giving 1, and C has no log giving an empty cell. At 1.00 only A's 1.4 and
    // -1.2 pass, giving 2, and B and D fall to empty rather than "0".
    void eventColumnIsCountedAfterListing()
    {
        const QString folder = m_dir.filePath(QStringLiteral("events")) + u'/';
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QStringLiteral("A.asf"), ""));
        QVERIFY(writeFile(folder + QStringLiteral("A.LOG"), logWithForces({{20, 1.4}, {60, -1.2}, {80, 0.8}})));
        QVERIFY(writeFile(folder + QStringLiteral("B.asf"), ""));
        QVERIFY(writeFile(folder + QStringLiteral("B.LOG"), logWithForces({{20, 0.8}})));
        QVERIFY(writeFile(folder + QStringLiteral("C.asf"), ""));
        QVERIFY(writeFile(folder + QStringLiteral("D.asf"), ""));
        QVERIFY(writeFile(folder + QStringLiteral("D.LOG"), logWithForces({{50, 0.8}})));
        // The camera's own limit makes 0.8 g an event in this folder.
        QVERIFY(writeFile(folder + QStringLiteral("SETUP.INI"), "[G_LIMITX=0.70]\r\n"));

        auto p = makePanel();
        CRecord& panel = *p->panel;
        QSignalSpy done(&panel, &CRecord::eventCountsFinished);
        QCOMPARE(panel.LoadRecordFolder(folder, QStringLiteral(".asf")), 4);
        // Listing returns before anything is counted.
        for (int row = 0; row < 4; ++row)
            QCOMPARE(panel.cell(row, RecordRowStore::kEventColumn), QString());
        QVERIFY(panel.IsCountingEvents());
        // Counting runs after listing returns, and eventCountsFinished marks its end, so the test
        // waits for that signal.
        QVERIFY(done.wait(20000));
        QVERIFY(!panel.IsCountingEvents());
        const QHash<QString, QString> expected = {
            {QStringLiteral("A.asf"), QStringLiteral("3")},
            {QStringLiteral("B.asf"), QStringLiteral("1")},
            {QStringLiteral("C.asf"), QString()},   // no log
            {QStringLiteral("D.asf"), QStringLiteral("1")},
        };
        for (int row = 0; row < 4; ++row) {
            const QString name = panel.cell(row, RecordRowStore::kFileNameColumn);
            QCOMPARE(panel.cell(row, RecordRowStore::kEventColumn), expected.value(name));
        }

        // A quieter folder listed next shows its own counts, none left over.
        QVERIFY(writeFile(folder + QStringLiteral("SETUP.INI"), "[G_LIMITX=1.00]\r\n"));
        // Clears the earlier signal so this wait sees only the second counting.
        done.clear();
        QCOMPARE(panel.LoadRecordFolder(folder, QStringLiteral(".asf")), 4);
        QVERIFY(done.wait(20000));
        for (int row = 0; row < 4; ++row) {
            const QString name = panel.cell(row, RecordRowStore::kFileNameColumn);
            QCOMPARE(panel.cell(row, RecordRowStore::kEventColumn),
                     name == QStringLiteral("A.asf") ? QStringLiteral("2") : QString());
        }
    }

    // Refilling the list resets the current record to -1. A focus-in event must not pick a row,
    // but a key press still does.
    void theListTakingTheFocusChoosesNoRecord()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        loadCard(panel);
        CurrentRecordIndex = 2;
        FillRecordListFromFiles({m_card + QStringLiteral("REC0003.asf")});
        QCOMPARE(CurrentRecordIndex, -1);
        // As a panel's show hands the focus back to the list of a window that is not active.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(list(panel), &focusIn);
        QCOMPARE(CurrentRecordIndex, -1);
        QVERIFY(list(panel)->selectedItems().isEmpty());
        // The keyboard still moves to a row and chooses it.
        QTest::keyClick(list(panel), Qt::Key_Down);
        QCOMPARE(CurrentRecordIndex, 0);
    }

    void aLanguageChangeRelabelsTooltipsAndPaintedLabels()
    {
        auto p = makePanel();
        CRecord& panel = *p->panel;
        QCOMPARE(FindControl(&panel, CRecord::kLoadButton)->toolTip(), QStringLiteral("Load search directory"));
        // Two strips of the column header area at y 28: a label strip from x 60 that changes with
        // the language, and the "No." strip at x 8 that does not.
        const QImage english = panel.grab(QRect(60, 28, 250, 16)).toImage();
        const QImage numberEnglish = panel.grab(QRect(8, 28, 40, 16)).toImage();

        CurrentLanguage = kLanguageGerman;
        // The language global alone changes nothing; the panel shows the new text only after
        // RelabelRecordPanel.
        panel.RelabelRecordPanel();
        QCOMPARE(FindControl(&panel, CRecord::kLoadButton)->toolTip(), QStringLiteral("Suchordner laden"));
        QCOMPARE(FindControl(&panel, CRecord::kOpenButton)->toolTip(), QStringLiteral("Ausgewähltes Video öffnen"));
        panel.update();
        QVERIFY(panel.grab(QRect(60, 28, 250, 16)).toImage() != english);
        // "No." is the same in every language.
        QCOMPARE(panel.grab(QRect(8, 28, 40, 16)).toImage(), numberEnglish);
    }

    void hasTheRoundedOutline()
    {
        auto p = makePanel();
        const QRegion outline = p->panel->mask();
        // A point well inside the panel is within the mask, and the top-right corner at (315, 0)
        // is cut off by the rounding.
        QVERIFY(outline.contains(QPoint(158, 260)));
        QVERIFY(!outline.contains(QPoint(315, 0)));
    }
};

// Creates the application object the widgets need before running every test slot in order.
QTEST_MAIN(CRecordTest)
#include "crecord_test.moc"
