/*
 * Takes the frame on screen into a working file in the caller's temporary folder, then saves it
 * where the user chooses or prints it. The frame comes either from the engine's own bitmap writer
 * or from a QImage written in the same 32-bit bitmap form by writePicture. Snapshot commands hand
 * the working file to offerSnapshot, which asks UiSeam for a path and moves the file there with
 * MoveReplacing. Print commands read the working file back, delete it and pass the image to
 * printPicture. SaveCameraFramesCommand writes each camera's picture straight beside a chosen
 * name, picking a numbered name when one is taken.
 */
#include "snapshotprint.h"

#include "cdxgraph.h"
#include "snapshotfile.h"
#include "uiseam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

namespace {
// Appended directly to tempDirectory, so that string must end with a separator for the file to
// land inside the folder.
constexpr auto kSnapshotFile = "mysnapshot.bmp";
// A name apart from the snapshot's, so printing does not overwrite a snapshot's working file that
// offerSnapshot left behind.
constexpr auto kPrintFile = "print.bmp";
constexpr auto kDocumentName = "Print Window";
}  // namespace

bool MoveReplacing(const QString& from, const QString& to)
{
    // std::rename is tried first. Only EXDEV (source and target on different file systems) leads
    // to the copy below; any other rename error returns false with the source untouched.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    // Another file system: copy into a temporary file beside the target, then replace.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // copy leaves any existing target as it was.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        // 1 << 16 is 65536 bytes per chunk. An empty chunk before atEnd means the read failed, and
        // the write is cancelled.
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    if (!target.commit())
        return false;
    source.close();
    // The source is removed only after a successful commit. The result of remove is not checked,
    // so a source left behind still counts as moved.
    QFile::remove(from);
    return true;
}

QString SnapshotStartFolder()
{
    // A folder that does not exist would reach the save dialog as a file name
    // ("Pictures", saved as "~/Pictures.bmp"), so only an existing one is offered.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

namespace {

// The working file where the user chooses; the chosen path, or empty.
QString offerSnapshot(QWidget* owner, const QString& working)
{
    SaveFileRequest request;
    request.directory = SnapshotStartFolder();
    request.filter = QStringLiteral("BMP File (*.bmp)");
    request.defaultSuffix = QStringLiteral("bmp");
    const QString chosen = UiSeam::SaveFile(owner, request);
    // An empty result means the dialog was cancelled; the working file then stays in the temporary
    // folder.
    if (chosen.isEmpty())
        return {};
    if (MoveReplacing(working, chosen))
        return chosen;
    // The working file is kept, and its path is named in the warning. Nothing is returned because
    // nothing was saved at the chosen place.
    UiSeam::Warn(owner, QStringLiteral("Snapshot"),
                 QStringLiteral("The snapshot could not be saved as \"%1\". It is kept as \"%2\".").arg(chosen, working));
    return {};
}

// A picture as the snapshot's bitmap file (32 bits, as the engine writes it).
bool writePicture(const QImage& picture, const QString& path)
{
    if (picture.isNull())
        return false;
    // Whatever format the picture came in, RGB32 gives 32-bit pixels, and the row stride is passed
    // on as bytesPerLine.
    const QImage frame = picture.convertToFormat(QImage::Format_RGB32);
    return WriteSnapshotFile(path, PackBgrxFrameAsDib(frame.constBits(), frame.width(), frame.height(),
                                                       frame.bytesPerLine()));
}

// The whole picture, as large as the printable area allows, at its top-left.
void printPicture(QWidget* owner, const QImage& frame)
{
    // HighResolution makes the printer's own resolution set the pixel size of the printable area.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QLatin1String(kDocumentName));
    if (!UiSeam::Print(owner, &printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    // Example: a 1000x500 frame in a 4800x6600 area fits as 4800x2400. Only the area's size is
    // used; drawing starts at the painter's origin.
    const QSize fitted = frame.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), fitted), frame);
    painter.end();
}

}  // namespace

QString SnapshotCommand(QWidget* owner, CDXGraph* engine, const QString& tempDirectory)
{
    if (!engine)
        return QString();
    QString saved;
    // The engine is paused so the saved frame is the moment shown and stays put while the dialog
    // is open. It runs again only if it was running, even when the snapshot or the dialog fails.
    const bool wasRunning = engine->IsRunning();
    if (wasRunning)
        engine->Pause();

    const QString working = tempDirectory + QLatin1String(kSnapshotFile);
    if (engine->SaveSnapshot(working))
        saved = offerSnapshot(owner, working);

    if (wasRunning)
        engine->Run();
    return saved;
}

QString SnapshotCommand(QWidget* owner, const QImage& picture, const QString& tempDirectory)
{
    const QString working = tempDirectory + QLatin1String(kSnapshotFile);
    if (!writePicture(picture, working))
        return QString();
    return offerSnapshot(owner, working);
}

void PrintCommand(QWidget* owner, CDXGraph* engine, const QString& tempDirectory)
{
    if (!engine)
        return;
    const QString working = tempDirectory + QLatin1String(kPrintFile);
    if (!engine->SaveSnapshot(working))
        return;
    const QImage frame(working);
    // The file is deleted whether or not it loaded, so a print leaves nothing in the temporary
    // folder.
    QFile::remove(working);
    if (frame.isNull())
        return;
    printPicture(owner, frame);
}

void PrintCommand(QWidget* owner, const QImage& picture, const QString& tempDirectory)
{
    // Through the same working file as the engine's frame, so that what is
    // printed is what a snapshot would save.
    const QString working = tempDirectory + QLatin1String(kPrintFile);
    if (!writePicture(picture, working))
        return;
    const QImage frame(working);
    QFile::remove(working);
    if (!frame.isNull())
        printPicture(owner, frame);
}

QStringList SaveCameraFramesCommand(QWidget* owner, const std::vector<std::pair<QString, QImage>>& frames,
                                    const QString& proposedName)
{
    if (frames.empty())
        return {};
    SaveFileRequest request;
    // The directory field carries the proposed name as well, so the dialog opens with that name
    // filled in.
    request.directory = SnapshotStartFolder() + u'/' + proposedName;
    request.filter = QStringLiteral("BMP File (*.bmp)");
    request.defaultSuffix = QStringLiteral("bmp");
    const QString chosen = UiSeam::SaveFile(owner, request);
    if (chosen.isEmpty())
        return {};
    const QFileInfo info(chosen);
    QString stem = info.fileName();
    // Example: "drive.BMP" gives the stem "drive", and the frames become "drive-front.bmp" and
    // "drive-rear.bmp".
    if (stem.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        stem.chop(4);
    QStringList written;
    QStringList failed;
    for (const auto& [word, frame] : frames) {
        // Never over a file that is there: the next free name instead.
        QString path = info.dir().filePath(QStringLiteral("%1-%2.bmp").arg(stem, word));
        // When "drive-rear.bmp" exists, "drive-rear (2).bmp" is tried, then (3), and so on while n
        // is below 1000.
        for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
            path = info.dir().filePath(QStringLiteral("%1-%2 (%3).bmp").arg(stem, word).arg(n));
        if (writePicture(frame, path))
            written << path;
        else
            failed << QFileInfo(path).fileName();
    }
    // One warning lists every file that failed. The files that were written are still returned.
    if (!failed.isEmpty())
        UiSeam::Warn(owner, QStringLiteral("Snapshot"),
                     QStringLiteral("These frames could not be saved in \"%1\": %2.")
                         .arg(info.absolutePath(), failed.join(QStringLiteral(", "))));
    return written;
}
