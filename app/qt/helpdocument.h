#pragma once
// The help document the ? button opens with the desktop's viewer: "HelpFile"
// of the player's settings in the program folder, or the shipped help.html
// when that is not set. UI thread.
#include <QString>

class QUrl;

// The document's path; moduleDirectory ends with a separator.
QString HelpDocumentPath(const QString& moduleDirectory);
// The address the document is opened at.
QUrl HelpDocumentUrl(const QString& path);
// Opens the document when it exists; the desktop shows it, not awaited.
void OpenHelpDocument(const QString& moduleDirectory);
