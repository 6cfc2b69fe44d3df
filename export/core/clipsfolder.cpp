/*
 * Builds the default export folder from the parent of the Pictures location and names a clip from
 * the recording's base name and its span, both returned as file-name bytes.
 */
#include "clipsfolder.h"

#include "clipreport.h"
#include "filebytes.h"
#include "filenamecodec.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

std::string DefaultClipsFolder()
{
    // Beside the user's Pictures, in "Kestrelview clips".
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString home = QDir::homePath();
    // An empty Pictures location or a parent of "/" falls back to the home folder.
    QString parent = pictures.isEmpty() ? home : QFileInfo(pictures).absolutePath();
    if (parent.isEmpty() || parent == "/")
        parent = home;
    return EncodeFileName(QDir(parent).filePath("Kestrelview clips")).toStdString();
}

std::string ClipName(const std::string& recording, double from, double to)
{
    // Example: "/card/REC0003.MP4", 12 and 24.5 give "REC0003_12.0-24.5".
    return (filebytes::BaseName(QByteArray::fromStdString(recording)) + "_" + FormatSeconds(from).toUtf8() + "-"
            + FormatSeconds(to).toUtf8())
        .toStdString();
}
