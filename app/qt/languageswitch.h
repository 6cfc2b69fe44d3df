#pragma once
// Switching the language at run time: CurrentLanguage is written as
// "DefaultLang", Qt's own dialogs take the language, and the window's
// tooltips, both panels, the drive's summary and the marks' list are labelled
// anew; the map page is made again with the language's code. Owned by the
// main window, which hands in its parts once they are built. UI thread.
#include "qtdialogtranslation.h"

class CInformation;
class CRecord;
class DriveView;
class MarkList;
class QWidget;
class TimedTelemetryView;

class LanguageSwitch {
public:
    explicit LanguageSwitch(const TimedTelemetryView& timed) : m_timed(timed) {}

    void SetParts(QWidget* window, CRecord* record, CInformation* information, DriveView* drive, MarkList* marks);

    // The tooltips the window registers at set-up.
    void SetUpTooltips();
    // Puts CurrentLanguage into effect everywhere.
    void Apply();

private:
    const TimedTelemetryView& m_timed;
    QWidget* m_window = nullptr;
    CRecord* m_record = nullptr;
    CInformation* m_information = nullptr;
    DriveView* m_drive = nullptr;
    MarkList* m_marks = nullptr;
    // Qt's own dialogs and message-box buttons in the language in use.
    QtDialogTranslation m_qtTexts;
};
