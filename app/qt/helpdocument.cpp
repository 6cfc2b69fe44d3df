#include "helpdocument.h"

#include "playersettings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString HelpDocumentPath(const QString& moduleDirectory)
{
    // "HelpFile" names the document when it is set; else the one shipped.
    const QString help = ReadHelpFile();
    return moduleDirectory + (help.isEmpty() ? QStringLiteral("help.html") : help);
}

QUrl HelpDocumentUrl(const QString& path)
{
    // The desktop resolves no relative file URL ("./help.html" when started
    // as ./kestrelview): the document leaves with its full path.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

void OpenHelpDocument(const QString& moduleDirectory)
{
    const QString path = HelpDocumentPath(moduleDirectory);
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(HelpDocumentUrl(path));
}
