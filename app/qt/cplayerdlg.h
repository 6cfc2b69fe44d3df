#pragma once
// The main window: a borderless 1024 × 724 skinned dialog with the design's
// controls at their pixel places, the two panels of its right-hand frame, the
// 200 ms start tick and the 150 ms display tick, and OnCommand, the one router
// of every command: buttons, menus, keys, the wheel and drops meet there.
// What plays belongs to PlaybackSession, the G-sensor events to
// IncidentNavigator, the clip span to ClipExportController, the keys to
// InputRouter, the user's marks to MarksController and the telemetry of a
// recording without a camera log to TimedTelemetryView; the window shows what
// they report. UI thread only.
#include "clipexportcontroller.h"
#include "drivenavigator.h"
#include "incidentnavigator.h"
#include "markscontroller.h"
#include "playbacksession.h"
#include "qtdialogtranslation.h"
#include "soundcontrol.h"
#include "timedtelemetryview.h"
#include "windowdragger.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QTimer>

#include <memory>

class CBitmapButton;
class CBitmapSlider;
class CControlButton;
class DriveBar;
class DriveOverview;
class DriveView;
class QLabel;
class CInformation;
class CReadout;
class CRecord;
class FrameStill;
class InputRouter;
class KeyOverlay;
class QRadioButton;
class PictureMouse;
class PictureZoom;
class PictureNote;
class StillFromFrames;
class QUrl;
class RecordingOpener;
class TelemetryPanel;
class VideoNote;

// The address the help document is opened at.
QUrl HelpDocumentUrl(const QString& path);

class CPlayerDlg : public QDialog {
    Q_OBJECT
public:
    // argv0 is the program path as the process received it.
    explicit CPlayerDlg(const QString& argv0, QWidget* parent = nullptr);
    ~CPlayerDlg() override;

    // Command routing: the command filter first, then the command table.
    void OnCommand(int id);

    // Playback, in the design's words; the session does the work.
    void StartPlayback();
    // What every started recording shows: its record, events, clip span and telemetry.
    void ShowStartedRecording();
    void ReleaseEngine();
    void LeaveFullScreen();
    void StartTick();
    void DisplayTick();
    void OpenFileCommand();
    // What the command line or a drop names (RecordingOpener::OpenPaths).
    void OpenPaths(const QStringList& paths);
    void OpenRecord();  // WM_OPEN_RECORD
    // Telemetry strip: draws the whole strip into the surface.
    void DrawTelemetry(QImage& surface);

    void TakeSnapshot();
    void PrintFrame();
    // Every camera's frame at its own size, a bitmap each (Shift+Ctrl+S).
    void SaveCameraFrames();
    void ApplyLanguage();
    void ShowRecordPanel();
    void ShowInformationPanel();
    void ShowAbout();
    void ShowHelp();
    // The document the ? button opens: "HelpFile" in the program folder, or
    // the shipped help.html when that is not set.
    QString HelpDocumentPath() const;
    void ShowConfiguration();

    PlaybackSession& Session() { return m_session; }
    const IncidentNavigator& Incidents() const { return m_incidents; }
    DriveBar* DriveStrip() const;
    const DriveOverview& Overview() const;
    // The playing recording's telemetry, whatever its source, and its added GPS track.
    const PlayingTelemetry& Telemetry() const { return m_timed.Telemetry(); }
    CRecord* RecordPanel() const { return m_record; }
    TelemetryPanel* TelemetryStrip() const { return m_telemetryPanel; }
    CInformation* InformationPanel() const { return m_information; }
    QString ModuleDirectory() const { return m_moduleDirectory; }
    QString CurrentVideoPath() const { return m_session.Path(); }
    void SetCurrentVideoPath(const QString& path) { m_session.SetPath(path); }
    double DurationSeconds() const { return m_session.DurationSeconds(); }
    int SavedPosition() const { return m_session.SavedPosition(); }
    void SetSavedPosition(int thousandths) { m_session.SetSavedPosition(thousandths); }
    bool IsStartTimerActive() const { return m_startTimer.isActive(); }
    bool IsDisplayTimerActive() const { return m_displayTimer.isActive(); }
    bool IsContinuousPlayOn() const { return m_session.IsContinuousPlayOn(); }
    double PlaybackRate() const { return m_session.PlaybackRate(); }
    const ClipSpan& ClipMarks() const { return m_clipExport.Marks(); }
    ClipExportDialog* ExportDialog() const { return m_clipExport.Dialog(); }
    MarksController& Marks() { return m_marks; }
    // The window's font, used by the readouts and the information panel.
    const QFont& ReadoutFont() const { return m_font; }
    // The note laid over the picture. Never null: should its host (a
    // full-screen picture) have taken it along, a new one is made on the
    // video area.
    VideoNote* Note() const;
    // The last frame kept on the video area once no engine draws there.
    FrameStill* Still() const { return m_still; }
    // The still from several frames of a box drawn on the picture.
    StillFromFrames* Stills() const { return m_stills; }

    // Keys: a command of the key table, given unless a dialog or menu of the
    // window is open; the key overlay; sound.
    bool RunKeyCommand(int command);
    KeyOverlay* KeysOverlay() const { return m_keyOverlay; }
    void ToggleFullScreen();
    void ToggleMute() { m_sound.ToggleMute(); }
    bool IsMuted() const { return m_sound.IsMuted(); }
    void StepVolume(int steps) { m_sound.Step(steps); }
    int VolumeStep() const { return SoundControl::kStep; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    void accept() override;
    void reject() override;

private:
    void CreateChildren();
    void PlaceChildren();
    void SetUpSkins();
    void SetUpPanels();
    void SetUpSliders();
    void SetUpTooltips();
    void WireCommands();
    void CancelCommand();
    void SetUnit(int kmh);
    void TransportCommand(int id);
    void SetPlayLooks(bool playPushed, bool pausePushed);
    void EndOfRecording();
    bool ContinueDrive();
    void RedrawNow();
    void StartRootsweep();
    // Shows where a move of the navigator landed.
    void ApplyMove(const DriveNavigator::Move& move);
    void ShowVideoNote(const QString& text);
    void KeepLastFrame(bool dimmed);
    void SeekFromStrip(int surfaceX);
    // The loader delivered, or the added track changed: events and marks of a timed track.
    void TelemetryChanged();

    // Paths prepared at construction.
    QString m_moduleDirectory;
    QString m_tempDirectory;

    PlaybackSession m_session;
    IncidentNavigator m_incidents;
    TimedTelemetryView m_timed;
    ClipExportController m_clipExport;  // reads m_timed's telemetry
    SoundControl m_sound{m_session};
    DriveNavigator m_navigator{m_session, m_incidents, m_timed.Telemetry()};
    MarksController m_marks{m_session, m_timed.Telemetry(), this};
    QTimer m_startTimer;
    QTimer m_displayTimer;

    // Children (owned by Qt's parent chain).
    CBitmapButton* m_tabs[2] = {};
    CBitmapButton* m_transport[9] = {};
    CControlButton* m_roundButtons[8] = {};  // 1011, 1013, 1014, 1015, 1036, 1037, 1038, 1039
    CBitmapSlider* m_positionSlider = nullptr;
    CBitmapSlider* m_volumeSlider = nullptr;
    TelemetryPanel* m_telemetryPanel = nullptr;
    QWidget* m_videoArea = nullptr;
    QWidget* m_panelFrame = nullptr;
    CReadout* m_timeText = nullptr;
    CReadout* m_speedText = nullptr;
    QRadioButton* m_unitKmh = nullptr;
    QRadioButton* m_unitMph = nullptr;
    CRecord* m_record = nullptr;
    CInformation* m_information = nullptr;
    FrameStill* m_still = nullptr;
    KeyOverlay* m_keyOverlay = nullptr;
    InputRouter* m_input = nullptr;
    RecordingOpener* m_opener = nullptr;
    PictureMouse* m_mouse = nullptr;
    PictureZoom* m_zoom = nullptr;  // child of the video area
    StillFromFrames* m_stills = nullptr;  // child of the video area
    DriveView* m_drive = nullptr;
    std::unique_ptr<PictureNote> m_notes;


    QFont m_font;
    QImage m_background;  // 202 with the gauge of the current unit
    int m_backgroundUnit = -1;
    bool m_exitConfirmed = false;
    // The speaker beside the volume as it looks while the sound is off.
    QLabel* m_speakerOff = nullptr;
    // Qt's own dialogs and message-box buttons in the language in use.
    QtDialogTranslation m_qtTexts;
    WindowDragger m_dragger;
};
