#pragma once
// Snapshot and print of the frame on screen. Both take the frame through the
// engine's bitmap writer into a working file of the private temporary folder.
// UI thread; every dialog goes through UiSeam.
#include <QImage>
#include <QString>

#include <utility>
#include <vector>

class CDXGraph;
class QWidget;

// The folder the snapshot's save dialog starts in: the user's Pictures folder
// when it exists, else the home folder. No file name is proposed.
QString SnapshotStartFolder();

// Saves the frame where the user chooses. A running engine is paused while
// the frame is taken and the dialog is open, and runs again afterwards.
// Returns the file the frame was saved as; empty when none was saved.
QString SnapshotCommand(QWidget* owner, CDXGraph* engine, const QString& tempDirectory);

// The same for a picture made elsewhere (the cameras of a drive composed as
// the video area shows them); the caller has paused what it shows.
QString SnapshotCommand(QWidget* owner, const QImage& picture, const QString& tempDirectory);

// Prints the frame, fitted whole into the printable area at its top-left.
// The caller has paused the engine; it stays paused.
void PrintCommand(QWidget* owner, CDXGraph* engine, const QString& tempDirectory);
// The same for a picture made elsewhere.
void PrintCommand(QWidget* owner, const QImage& picture, const QString& tempDirectory);

// Saves each camera's frame at its own size as a bitmap of its own: the user
// chooses a name (proposedName in the Pictures folder to begin with), and
// each frame goes beside it as NAME-WORD.bmp ("drive-front.bmp",
// "drive-rear.bmp"); a file already there is kept and the frame takes a
// free name ("drive-rear (2).bmp"). Returns the files written.
QStringList SaveCameraFramesCommand(QWidget* owner, const std::vector<std::pair<QString, QImage>>& frames,
                                    const QString& proposedName);

// Moves a finished file to the chosen place, replacing what is there; works
// across file systems. False (and the source kept) when it cannot.
bool MoveReplacing(const QString& from, const QString& to);
