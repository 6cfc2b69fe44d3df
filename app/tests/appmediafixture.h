#pragma once
// The setting the player's media tests share: a private program folder with
// the map pages the program reads beside itself, a runtime folder of its own,
// a card folder for recordings the project's generator makes at test time,
// and the seams answered so that no dialog waits on a human (questions get a
// set answer and are counted, warnings and open requests are kept). Reset
// puts the program-wide state back as a program start leaves it. One per test
// object; UI thread.
#include "uiseam.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class AppMediaFixture {
public:
    AppMediaFixture();
    // Gives the seams back.
    ~AppMediaFixture();

    // Makes the folders, copies the map pages, points XDG_RUNTIME_DIR at the
    // private runtime folder and installs the seams. Empty when done, else
    // one sentence saying why not.
    QString Prepare();
    // A recording of the given length (320 × 240, its log beside it) made by
    // the generator at path, relative to the card unless absolute. Empty when
    // made, else one sentence for KESTREL_QSKIP_OR_FAIL.
    QString MakeRecording(const QString& path, int seconds, const QStringList& options = {}) const;
    // Program-wide state as a program start leaves it, the settings file
    // removed (and PlayerSettingsPath pointing at it), the seams' records
    // cleared.
    void Reset();
    // Only the program-wide values: full screen, the slider's last position,
    // English, the default speed unit, an empty record list on the built-in
    // row store, the missing-plugin reports. For tests without a fixture.
    static void ResetProgramState();

    QString ProgramDir() const { return m_programDir; }  // ends with '/'
    QString CardDir() const { return m_cardDir; }        // ends with '/'
    // What the window gets as its program path (argv0).
    QString ProgramPath() const { return m_programDir + QStringLiteral("kestrelview"); }
    QString SettingsPath() const { return m_programDir + QStringLiteral("ZELPlayer.ini"); }
    QString CardPath(const QString& name) const { return m_cardDir + name; }

    // The seams' records and answers.
    int questions = 0;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList warnings;
    QStringList openAnswer;  // what the open-file dialog "chooses"
    QList<OpenFileRequest> openRequests;

private:
    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_cardDir;
};
