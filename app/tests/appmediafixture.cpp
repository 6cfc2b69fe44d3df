/*
 * Builds each test's folders under one QTemporaryDir, points the XDG folders there, and replaces
 * UiSeam's dialog hooks with lambdas that record into the fixture's public fields. Prepare must
 * run before recordings are made or the hooks are used. Reset clears settings and program-wide
 * state between tests. The destructor gives the hooks back because they capture this.
 */
#include "appmediafixture.h"

#include "appstate.h"
#include "missingplugin.h"
#include "playersettings.h"
#include "recordlistmodel.h"
#include "testrecording.h"
#include "uitexttable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

AppMediaFixture::AppMediaFixture() = default;

AppMediaFixture::~AppMediaFixture()
{
    UiSeam::ResetHooks();
}

QString AppMediaFixture::Prepare()
{
    // When the temporary folder could not be made, Prepare stops before creating anything and
    // returns the reason.
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder for the test: ") + m_dir.errorString();
    for (const char* folder : {"runtime", "program", "card"}) {
        if (!QDir().mkpath(m_dir.filePath(QLatin1String(folder))))
            return QStringLiteral("could not make the test's folder %1").arg(QLatin1String(folder));
    }
    // The trailing slash lets the accessors append a file name by plain concatenation.
    m_programDir = m_dir.filePath(QStringLiteral("program")) + u'/';
    m_cardDir = m_dir.filePath(QStringLiteral("card")) + u'/';
    // The program's own private folder, so no other test's map page or
    // snapshot shares it.
    qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("runtime")).toLocal8Bit());
    // The user's marks, kept by the window, stay in the test's own folder.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    // QFile::copy does not overwrite, so a second Prepare on the same fixture reports the pages as
    // missing.
    for (const char* page : {"map.txt", "Google-earth.html"}) {
        if (!QFile::copy(QStringLiteral(KESTREL_PAGE_DIR "/") + QLatin1String(page), m_programDir + QLatin1String(page)))
            return QStringLiteral("the map page %1 is not in the build's program folder").arg(QLatin1String(page));
    }
    // Each question is counted and answered with whatever answer holds at that moment, No after
    // Reset.
    UiSeam::questionHook = [this](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton) {
        ++questions;
        return answer;
    };
    UiSeam::warnHook = [this](QWidget*, const QString&, const QString& text) { warnings << text; };
    UiSeam::openHook = [this](QWidget*, const OpenFileRequest& request) {
        openRequests << request;
        return openAnswer;
    };
    return {};
}

QString AppMediaFixture::MakeRecording(const QString& path, int seconds, const QStringList& options) const
{
    // A relative path such as "clips/a.mp4" becomes card/clips/a.mp4, and its clips folder is made
    // first.
    const QString out = QDir::isAbsolutePath(path) ? path : m_cardDir + path;
    QDir().mkpath(QFileInfo(out).absolutePath());
    // The fixed length and size come first; the caller's options are appended after them.
    std::vector<std::string> arguments = {"--seconds", std::to_string(seconds), "--width", "320", "--height", "240"};
    for (const QString& option : options)
        arguments.push_back(option.toStdString());
    // The generator's message, empty when the recording was made.
    return QString::fromStdString(TestSupport::MakeRecording(out.toStdString(), arguments));
}

void AppMediaFixture::ResetProgramState()
{
    FullScreenActive = false;
    LastSliderPosition = 0;
    CurrentLanguage = kLanguageEnglish;
    ShowKMHMode = kDefaultShowKMHMode;
    // A window of an earlier test registered its list as the row store and
    // took it away when it went; the built-in store keeps rows of its own.
    SetRecordRowStore(nullptr);
    // Emptied after the row store is cleared, so the empty list sits on the built-in store.
    FillRecordListFromFiles({});
    RecordFolder.clear();
    CurrentRecordName.clear();
    CurrentRecordNumber.clear();
    ForgetMissingPluginReports();
}

void AppMediaFixture::Reset()
{
    // The settings file is removed first, so the next window starts from no saved settings at the
    // program folder's path.
    QFile::remove(SettingsPath());
    ResetProgramState();
    PlayerSettingsPath = SettingsPath();
    questions = 0;
    answer = QMessageBox::No;
    warnings.clear();
    openAnswer.clear();
    openRequests.clear();
}
