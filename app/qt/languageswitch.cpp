/*
 * Keeps pointers to the window and its parts, and on Apply saves the language in use, switches
 * Qt's own dialog texts, sets every tooltip of kTooltips again and has each part relabel itself.
 * SetParts must run before SetUpTooltips or Apply, since both read m_window and Apply calls every
 * part without a null check. A tooltip whose control FindControl does not find in the window is
 * skipped, both at set-up and on a switch.
 */
#include "languageswitch.h"

#include "cinformation.h"
#include "controlid.h"
#include "crecord.h"
#include "driveview.h"
#include "marklist.h"
#include "playerlayout.h"
#include "playersettings.h"
#include "timedtelemetryview.h"
#include "uitexttable.h"

using namespace PlayerLayout;

void LanguageSwitch::SetParts(QWidget* window, CRecord* record, CInformation* information, DriveView* drive,
                              MarkList* marks)
{
    m_window = window;
    m_record = record;
    m_information = information;
    m_drive = drive;
    m_marks = marks;
}

void LanguageSwitch::SetUpTooltips()
{
    for (const auto& tip : kTooltips) {
        if (QWidget* control = FindControl(m_window, tip[0]))
            control->setToolTip(UiText(tip[1]));
    }
}

void LanguageSwitch::Apply()
{
    WriteDefaultLang(CurrentLanguage);
    m_qtTexts.Apply(CurrentLanguage);
    // The same tools in the same order as at set-up; the language button now
    // carries the language's own caption instead of a text of the table.
    for (const auto& tip : kTooltips) {
        QWidget* control = FindControl(m_window, tip[0]);
        if (!control)
            continue;
        control->setToolTip(tip[0] == kLanguage ? QString::fromUtf16(ChangeLanguageCaptions[CurrentLanguage])
                                                : UiText(tip[1]));
    }
    m_window->repaint();
    m_record->RelabelRecordPanel();
    m_information->RelabelInformationPanel();
    // The sensor-axes line comes from the timed telemetry view handed in at construction, so it is
    // rebuilt in the new language along with the panel's own labels.
    m_information->ShowSensorAxes(m_timed.SensorAxesText());
    m_drive->ShowSummary();
    m_marks->Relabel();
    // The map page is built last, from the language index, after the panels have their new labels.
    m_information->GenerateMapPage(CurrentLanguage);
    if (m_information->isVisible()) {
        m_information->hide();
        m_information->show();
    }
    if (m_record->isVisible()) {
        m_record->hide();
        m_record->show();
    }
}
