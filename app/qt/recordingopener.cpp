#include "recordingopener.h"

#include "commandline.h"
#include "crecord.h"
#include "playbacksession.h"
#include "playertexts.h"
#include "recordingfiles.h"
#include "recordlistmodel.h"
#include "uiseam.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

RecordingOpener::RecordingOpener(QWidget* owner, CRecord* recordPanel, PlaybackSession& session)
    : QObject(owner), m_owner(owner), m_record(recordPanel), m_session(session)
{
}

void RecordingOpener::OpenFileCommand()
{
    OpenFileRequest request;
    request.filter = QStringLiteral("ASF File (%1)").arg(RecordingFilePatterns());
    request.multiple = true;
    request.directory = RecordFolder;
    const QStringList files = UiSeam::OpenFiles(m_owner, request);
    if (!files.isEmpty())
        OpenRecordings(files);
}

void RecordingOpener::OpenRecordings(const QStringList& files)
{
    FillRecordListFromFiles(files);
    // No row of the new list is selected, so no preview of the old folder stays.
    m_record->StopPreview();
    SaveRecordFolder();
    // The full path: nothing here changes the process's current folder.
    m_session.SetPath(QFileInfo(files.last()).absoluteFilePath());
    emit listed();
}

void RecordingOpener::ListFolder(const QString& folder)
{
    // As LOAD lists a folder (every kind of recording), remembered for the
    // next start.
    const int listed = m_record->LoadRecordFolder(folder, RecordingExtensions());
    SaveRecordFolder();
    emit this->listed();
    // An empty list alone would leave the user guessing.
    if (listed == 0)
        UiSeam::Warn(m_owner, m_owner->windowTitle(),
                     PlayerText(kPlayerTextNoRecordingsInFolder) + QStringLiteral(":\n") + QDir::toNativeSeparators(folder));
}

void RecordingOpener::OpenPaths(const QStringList& paths)
{
    const PathOpening opening = ClassifyPaths(paths, QDir::currentPath(), IsRecordingFile);
    switch (opening.kind) {
    case PathOpening::Kind::Nothing:
        break;
    case PathOpening::Kind::Folder:
        ListFolder(opening.folder);
        break;
    case PathOpening::Kind::Recording: {
        // A rear, interior or side camera's file opens its capture as a click
        // on the capture's row does: the front leads, the row is chosen.
        const QString file = opening.files.first();
        const QString captureFolder = CaptureFolderOf(file);
        int row = -1;
        if (captureFolder != opening.folder && m_record->LoadRecordFolder(captureFolder, RecordingExtensions()) > 0)
            row = RowOfRecording(file);
        if (row >= 0) {
            SaveRecordFolder();
            emit listed();
        } else {
            ListFolder(opening.folder);
            row = RowOfRecording(file);
        }
        if (!m_record->OpenRow(row)) {
            // A name the folder's listing leaves out: listed on its own.
            OpenRecordings(opening.files);
            emit playRequested();
        }
        break;
    }
    case PathOpening::Kind::Recordings:
        OpenRecordings(opening.files);
        break;
    }
    if (!opening.unusable.isEmpty())
        UiSeam::Warn(m_owner, m_owner->windowTitle(), UnusablePathsMessage(opening.unusable));
}
