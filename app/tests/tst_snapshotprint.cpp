// Snapshot and print of the frame on screen, on a generated recording.
#include "cdxgraph.h"
#include "skiporfail.h"
#include "snapshotprint.h"
#include "testrecording.h"
#include "uiseam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// Returns an empty array when the file cannot be opened, so a comparison fails instead of reading
// nothing.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A frame of the generator's picture is neither empty nor one flat colour.
bool LooksLikeAFrame(const QImage& image, const QSize& size)
{
    // Samples every seventh pixel in both directions: on 320×240 that is 46 × 35 = 1610 points. It
    // returns true at the first sample that differs from the top-left pixel.
    if (image.isNull() || image.size() != size)
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}
}  // namespace

// Each test opens an engine on a generated six-second clip and calls SnapshotCommand or
// PrintCommand with m_temp as the working folder. Hooks stand in for the save and print dialogs,
// except in the test that answers the real save dialog.
class SnapshotPrintTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_recording;
    // Working folder, ending in a slash, where the commands leave mysnapshot.bmp and print.bmp.
    QString m_temp;
    // A fixed 320×240 widget the engine draws into, so frames taken from it have that size.
    QWidget m_videoArea;
    // Made anew by openEngine in each test and reset in cleanup before the hooks are cleared.
    std::unique_ptr<CDXGraph> m_engine;
    QStringList m_warnings;

    // Creates the engine, renders the clip into m_videoArea, then starts or pauses it and waits up
    // to 20 s for that state.
    void openEngine(bool running)
    {
        m_engine = std::make_unique<CDXGraph>();
        QVERIFY(m_engine->Create());
        QVERIFY(m_engine->RenderFile(m_recording));
        m_engine->SetDisplayWindow(&m_videoArea);
        if (running) {
            QVERIFY(m_engine->Run());
            QTRY_VERIFY_WITH_TIMEOUT(m_engine->IsRunning(), 20000);
        } else {
            QVERIFY(m_engine->Pause());
            QTRY_VERIFY_WITH_TIMEOUT(m_engine->IsPaused(), 20000);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_recording = m_dir.filePath(QStringLiteral("clip.asf"));
        const std::string notMade = TestSupport::MakeRecording(
            QFile::encodeName(m_recording).toStdString(), {"--seconds", "6", "--width", "320", "--height", "240", "--no-log"});
        if (!notMade.empty())
            KESTREL_QSKIP_OR_FAIL(notMade);
        m_temp = m_dir.filePath(QStringLiteral("private")) + QLatin1Char('/');
        QDir().mkpath(m_temp);
        m_videoArea.resize(320, 240);
        m_videoArea.show();
        UiSeam::warnHook = [this](QWidget*, const QString&, const QString& text) { m_warnings << text; };
    }

    void cleanupTestCase() { UiSeam::ResetHooks(); }

    void init()
    {
        m_warnings.clear();
        // The working files are removed first, so the existence checks reflect only the current
        // test.
        QFile::remove(m_temp + QStringLiteral("mysnapshot.bmp"));
        QFile::remove(m_temp + QStringLiteral("print.bmp"));
    }

    void cleanup()
    {
        m_engine.reset();
        UiSeam::saveHook = nullptr;
        UiSeam::printHook = nullptr;
    }

    void snapshotWhilePlayingSavesTheFrameAndResumes()
    {
        openEngine(true);
        const QString chosen = m_dir.filePath(QStringLiteral("frame.bmp"));
        bool pausedDuringDialog = false;
        QString startFolder;
        // The hook reads the engine state while the dialog would be open, which shows whether the
        // snapshot paused playback before asking.
        UiSeam::saveHook = [&](QWidget*, const SaveFileRequest& request) {
            pausedDuringDialog = !m_engine->IsRunning();
            startFolder = request.directory;
            return chosen;
        };
        SnapshotCommand(nullptr, m_engine.get(), m_temp);
        QVERIFY(pausedDuringDialog);
        QVERIFY(!startFolder.isEmpty());
        QVERIFY(LooksLikeAFrame(QImage(chosen), QSize(320, 240)));
        // After a successful save, the working file has been moved away.
        QVERIFY(!QFile::exists(m_temp + QStringLiteral("mysnapshot.bmp")));
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->IsRunning(), 20000);
        QVERIFY(m_warnings.isEmpty());
    }

    void saveDialogStartsInAnExistingFolderWithNoName_data()
    {
        QTest::addColumn<bool>("picturesExists");
        QTest::newRow("Pictures folder") << true;
        QTest::newRow("no Pictures folder") << false;
    }

    void saveDialogStartsInAnExistingFolderWithNoName()
    {
        QFETCH(bool, picturesExists);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME");
        // Whether the variable was set at all is recorded, so it can be unset again rather than
        // left empty.
        const bool configSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        const QString pictures = home.filePath(QStringLiteral("Pictures"));
        if (picturesExists)
            QVERIFY(QDir().mkpath(pictures));
        openEngine(false);

        // The real dialog, answered once it is up.
        bool shown = false;
        QString folder;
        // Starts as a value no dialog would hold, so a missing name field stays distinguishable
        // from an empty name.
        QString name = QStringLiteral("<no name field>");
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || shown)
                return;
            shown = true;
            folder = dialog->directory().absolutePath();
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name = edit->text();
            // Rejecting is a cancel, so the working file must stay behind.
            dialog->reject();
        });
        poll.start(20);
        SnapshotCommand(nullptr, m_engine.get(), m_temp);
        poll.stop();
        // The environment is restored before any assertion can end the test early.
        qputenv("HOME", oldHome);
        if (configSet)
            qputenv("XDG_CONFIG_HOME", oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");

        QVERIFY(shown);
        // Expected start: the Pictures folder when it exists, otherwise the home folder itself.
        QCOMPARE(folder, picturesExists ? pictures : home.path());
        QCOMPARE(name, QString());
        QVERIFY(QFile::exists(m_temp + QStringLiteral("mysnapshot.bmp")));
        // No file may be made by appending .bmp to the Pictures path.
        QVERIFY(!QFile::exists(pictures + QStringLiteral(".bmp")));
    }

    void cancelledDialogKeepsTheWorkingFileAndThePause()
    {
        openEngine(false);
        // An empty name means the dialog was cancelled.
        UiSeam::saveHook = [](QWidget*, const SaveFileRequest&) { return QString(); };
        SnapshotCommand(nullptr, m_engine.get(), m_temp);
        QVERIFY(LooksLikeAFrame(QImage(m_temp + QStringLiteral("mysnapshot.bmp")), QSize(320, 240)));
        QVERIFY(m_engine->IsPaused());
    }

    void confirmedChoiceReplacesAnExistingFile()
    {
        openEngine(false);
        const QString chosen = m_dir.filePath(QStringLiteral("existing.bmp"));
        // A non-image file at the chosen path must be replaced by the frame.
        QFile old(chosen);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a picture");
        old.close();
        UiSeam::saveHook = [&](QWidget*, const SaveFileRequest&) { return chosen; };
        SnapshotCommand(nullptr, m_engine.get(), m_temp);
        QVERIFY(LooksLikeAFrame(QImage(chosen), QSize(320, 240)));
    }

    void failedMoveIsReportedAndTheWorkingFileStays()
    {
        openEngine(false);
        UiSeam::saveHook = [&](QWidget*, const SaveFileRequest&) {
            // The folder does not exist, so the move fails and one warning must follow.
            return m_dir.filePath(QStringLiteral("no/such/folder/frame.bmp"));
        };
        SnapshotCommand(nullptr, m_engine.get(), m_temp);
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY(QFile::exists(m_temp + QStringLiteral("mysnapshot.bmp")));
    }

    void moveWorksAcrossFileSystems()
    {
        // A rename cannot cross file systems, so moving from /dev/shm into the temporary folder
        // forces a copy and a delete.
        if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            QSKIP("no second file system (/dev/shm) to move from");
        QTemporaryDir other(QStringLiteral("/dev/shm/kestrel-move-XXXXXX"));
        QVERIFY(other.isValid());
        const QString from = other.filePath(QStringLiteral("mysnapshot.bmp"));
        QFile source(from);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("BM frame bytes");
        source.close();
        const QString to = m_dir.filePath(QStringLiteral("moved.bmp"));
        QVERIFY(MoveReplacing(from, to));
        QCOMPARE(ReadAll(to), QByteArray("BM frame bytes"));
        QVERIFY(!QFile::exists(from));
    }

    void printProducesOnePageWithTheWholeFrame()
    {
        openEngine(false);
        const QString pdf = m_dir.filePath(QStringLiteral("frame.pdf"));
        QString documentName;
        // Turns the printer into a PDF writer, so the page can be checked from the file's bytes.
        UiSeam::printHook = [&](QWidget*, QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            documentName = printer->docName();
            return true;
        };
        PrintCommand(nullptr, m_engine.get(), m_temp);
        QCOMPARE(documentName, QStringLiteral("Print Window"));
        QVERIFY(!QFile::exists(m_temp + QStringLiteral("print.bmp")));
        const QByteArray bytes = ReadAll(pdf);
        QVERIFY(bytes.startsWith("%PDF"));
        // Counts "/Type /Page" followed by a newline, carriage return or space, so "/Type /Pages"
        // is not counted.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
        // The frame goes in whole, at its own pixel size.
        QVERIFY(bytes.contains("/Width 320"));
        QVERIFY(bytes.contains("/Height 240"));
        // Printing leaves a paused engine paused.
        QVERIFY(m_engine->IsPaused());
    }

    void cancelledPrintStillRemovesTheWorkingFile()
    {
        openEngine(false);
        bool asked = false;
        UiSeam::printHook = [&](QWidget*, QPrinter*) {
            asked = true;
            return false;
        };
        PrintCommand(nullptr, m_engine.get(), m_temp);
        QVERIFY(asked);
        QVERIFY(!QFile::exists(m_temp + QStringLiteral("print.bmp")));
    }

    // With no engine, neither command asks anything or writes into the working folder.
    void commandsWithoutAnEngineDoNothing()
    {
        bool asked = false;
        UiSeam::saveHook = [&](QWidget*, const SaveFileRequest&) {
            asked = true;
            return QString();
        };
        SnapshotCommand(nullptr, nullptr, m_temp);
        PrintCommand(nullptr, nullptr, m_temp);
        QVERIFY(!asked);
        QVERIFY(QDir(m_temp).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(SnapshotPrintTest)
#include "tst_snapshotprint.moc"
