#pragma once
// The right-hand frame's two panels behind their two tabs: the record list
// and the information panel, one in front at a time with its tab pushed; the
// information tab is usable once a recording has started. The window routes
// the tabs' commands here. UI thread; owned by the window, the widgets by Qt.
class CBitmapButton;
class CInformation;
class CRecord;
class QWidget;

class PanelTabs {
public:
    // The panels, children of frame, and the tabs, found in window.
    void SetParts(QWidget* window, QWidget* frame, CRecord* record, CInformation* information);

    // Both panels over the whole frame, the list in front, OPEN and the
    // information tab not usable yet; the list then lists the last folder.
    void SetUp();
    void ShowRecords();
    void ShowInformation();
    // A recording started: the information panel comes (again) to the front.
    void ShowPlaying();

private:
    QWidget* m_frame = nullptr;
    CRecord* m_record = nullptr;
    CInformation* m_information = nullptr;
    CBitmapButton* m_recordTab = nullptr;
    CBitmapButton* m_informationTab = nullptr;
};
