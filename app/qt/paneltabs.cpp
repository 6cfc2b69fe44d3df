/*
 * Holds the frame, both panels and both tab buttons. SetParts must run first, because every other
 * method uses these pointers without a check and the tabs are found by their ids in the window.
 * Each Show method puts one panel in front, hides the other and pushes the matching tab.
 */
#include "paneltabs.h"

#include "cbitmapbutton.h"
#include "cinformation.h"
#include "controlid.h"
#include "crecord.h"
#include "playerids.h"

void PanelTabs::SetParts(QWidget* window, QWidget* frame, CRecord* record, CInformation* information)
{
    m_frame = frame;
    m_record = record;
    m_information = information;
    m_recordTab = FindControl<CBitmapButton>(window, PlayerId::kRecordTab);
    m_informationTab = FindControl<CBitmapButton>(window, PlayerId::kInformationTab);
}

void PanelTabs::SetUp()
{
    // Both panels are sized to the frame only here; nothing in this file follows later changes to
    // the frame's size.
    m_record->setGeometry(0, 0, m_frame->width(), m_frame->height());
    m_information->setGeometry(0, 0, m_frame->width(), m_frame->height());
    m_record->show();
    m_information->hide();
    m_recordTab->SetPushedState(true);
    m_informationTab->SetPushedState(false);
    m_record->SetOpenEnabled(false);
    // The information tab stays disabled until ShowPlaying enables it.
    m_informationTab->setEnabled(false);
    m_record->SetButtonFaces();
    m_record->Initialise();
}

void PanelTabs::ShowRecords()
{
    m_record->show();
    m_information->hide();
    m_recordTab->SetPushedState(true);
    m_informationTab->SetPushedState(false);
}

void PanelTabs::ShowInformation()
{
    m_record->hide();
    m_information->show();
    m_recordTab->SetPushedState(false);
    m_informationTab->SetPushedState(true);
}

void PanelTabs::ShowPlaying()
{
    m_record->hide();
    m_information->hide();
    // The information panel is hidden and shown again even when it is already in front.
    m_information->show();
    m_informationTab->setEnabled(true);
    m_informationTab->SetPushedState(true);
    m_recordTab->SetPushedState(false);
}
