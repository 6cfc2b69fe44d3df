#include "cplayerdlg.h"

#include "appstate.h"
#include "caboutdlg.h"
#include "channelname.h"
#include "cbitmapbutton.h"
#include "cbitmapslider.h"
#include "cconfiguration.h"
#include "ccontrolbutton.h"
#include "cdxgraph.h"
#include "cinformation.h"
#include "controlid.h"
#include "creadout.h"
#include "drivebar.h"
#include "driveview.h"
#include "crecord.h"
#include "dialogunits.h"
#include "formatclock.h"
#include "framestill.h"
#include "inputrouter.h"
#include "keyoverlay.h"
#include "keytable.h"
#include "languagemenu.h"
#include "marklist.h"
#include "paneloutline.h"
#include "picturemouse.h"
#include "picturezoom.h"
#include "stillfromframes.h"
#include "picturenote.h"
#include "playbackrate.h"
#include "playerids.h"
#include "playerlayout.h"
#include "positionmath.h"
#include "playersettings.h"
#include "playertexts.h"
#include "programpaths.h"
#include "recordingopener.h"
#include "recordlistmodel.h"
#include "skin.h"
#include "snapshotprint.h"
#include "soundcontrol.h"
#include "telemetrypanel.h"
#include "telemetrystrip.h"
#include "telemetrystrippainter.h"
#include "telemetrytrack.h"
#include "uiseam.h"
#include "uitexttable.h"
#include "videonote.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRadioButton>
#include <QUrl>

#include <utility>

Q_LOGGING_CATEGORY(lcApp, "kestrel.app")

using namespace PlayerId;
using namespace PlayerLayout;

namespace {
// The volume slider runs 0..1000 (−10 dB .. 0 dB): twenty steps of a key or a notch.
}  // namespace

CPlayerDlg::CPlayerDlg(const QString& argv0, QWidget* parent)
    : QDialog(parent), m_timed(m_session), m_clipExport(m_session, m_incidents, m_timed.Telemetry())
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Dashtrail"));
    setWindowIcon(SkinIcon());
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_tempDirectory = PrivateTempDirectory();
    m_moduleDirectory = ModuleDirectoryFromArgument(argv0);
    PlayerSettingsPath = SettingsPathInUse(m_moduleDirectory);
    ShowKMHMode = ReadShowKMHMode();
    RecordFolder = ReadLastLoadPath();
    m_session.SetContinuousPlay(ReadContinuousPlay());

    m_startTimer.setInterval(kStartTimerMs);
    m_displayTimer.setInterval(kDisplayTimerMs);
    connect(&m_startTimer, &QTimer::timeout, this, &CPlayerDlg::StartTick);
    connect(&m_displayTimer, &QTimer::timeout, this, &CPlayerDlg::DisplayTick);
    m_timed.Telemetry().SetChangedCallback([this] { TelemetryChanged(); });

    CreateChildren();

    // Initialisation, in the order the window is built.
    StartRootsweep();
    CurrentLanguage = ReadDefaultLang();
    (ShowKMHMode ? m_unitKmh : m_unitMph)->setChecked(true);
    move(0, 0);
    setFixedSize(kWindowWidth, kWindowHeight);
    PlaceChildren();
    SetUpSkins();
    SetUpPanels();
    SetUpSliders();
    SetUpTooltips();
    WireCommands();
    ApplyLanguage();
}

CPlayerDlg::~CPlayerDlg()
{
    ReleaseEngine();
}

void CPlayerDlg::StartRootsweep()
{
    // Started from the program's own folder, never through PATH; not awaited.
    const QString program = QFileInfo(m_moduleDirectory + QStringLiteral("rootsweep")).absoluteFilePath();
    if (!QProcess::startDetached(program, {}))
        qCInfo(lcApp) << "rootsweep could not be started from" << program << "- ignored, as designed";
}

void CPlayerDlg::CreateChildren()
{
    for (int i = 0; i < 2; ++i)
        m_tabs[i] = new CBitmapButton(this, kRecordTab + i);
    for (int i = 0; i < 9; ++i)
        m_transport[i] = new CBitmapButton(this, kToStart + i);
    const int roundIds[8] = {kOpenFile, kSnapshot, kPrint, kConfiguration, kHelp, kMinimize, kClose, kLanguage};
    for (int i = 0; i < 8; ++i)
        m_roundButtons[i] = new CControlButton(this, roundIds[i]);

    m_panelFrame = new QWidget(this);
    SetControlId(m_panelFrame, kPanelFrame);
    // A static frame takes no mouse of its own: outside the panels' outline
    // it lets clicks through to the minimise and close buttons it overlaps.
    m_panelFrame->setMask(PanelOutlineRegion());

    m_videoArea = new QWidget(this);
    SetControlId(m_videoArea, kVideoArea);
    m_videoArea->setAutoFillBackground(true);
    QPalette videoPalette = m_videoArea->palette();
    videoPalette.setColor(QPalette::Window, Qt::black);
    m_videoArea->setPalette(videoPalette);
    m_mouse = new PictureMouse(m_videoArea, this, m_dragger, m_session);
    m_mouse->SetFullScreenQuery([] { return FullScreenActive; });
    connect(m_mouse, &PictureMouse::fullScreenToggled, this, &CPlayerDlg::ToggleFullScreen);
    m_still = new FrameStill(m_videoArea);
    m_notes = std::make_unique<PictureNote>(m_videoArea, m_session);

    m_telemetryPanel = new TelemetryPanel(this, kTelemetryPanel);
    m_positionSlider = new CBitmapSlider(this, kPositionSlider);
    m_volumeSlider = new CBitmapSlider(this, kVolumeSlider);
    m_timeText = new CReadout(this, kTimeText);
    m_speedText = new CReadout(this, kSpeedText);

    m_unitKmh = new QRadioButton(QStringLiteral("Km/h"), this);
    SetControlId(m_unitKmh, kUnitKmh);
    m_unitMph = new QRadioButton(QStringLiteral("M/H"), this);
    SetControlId(m_unitMph, kUnitMph);
    for (QRadioButton* radio : {m_unitKmh, m_unitMph}) {
        radio->setFocusPolicy(Qt::NoFocus);
        radio->setStyleSheet(QStringLiteral("QRadioButton { color: #d8dde3; background: transparent; }"));
    }

    m_record = new CRecord(m_panelFrame);
    m_information = new CInformation(m_panelFrame);
    m_keyOverlay = new KeyOverlay(this);
    m_input = new InputRouter(this, m_videoArea, m_positionSlider, m_volumeSlider);
    m_zoom = new PictureZoom(m_videoArea, m_session);
    m_stills = new StillFromFrames(m_videoArea, m_session, *m_zoom);
    m_opener = new RecordingOpener(this, m_record, m_session);
    m_timed.SetParts(m_telemetryPanel, m_information, m_speedText);
    m_drive = new DriveView(this, m_session, m_incidents, m_clipExport, m_record, m_information);
    m_marks.SetParts(m_positionSlider, m_drive->Bar(), m_record);
    m_clipExport.SetMarks(&m_marks.Marks());
    m_session.UseListGrouping([record = m_record](const QString& path) { return record->GroupedDriveOf(path); });
}

void CPlayerDlg::PlaceChildren()
{
    for (const Place& p : kPlaces) {
        if (QWidget* child = FindControl(this, p.id))
            child->setGeometry(p.x, p.y, p.width, p.height);
    }
    for (int i = 0; i < 9; ++i)
        m_transport[i]->setGeometry(kTransportX + kTransportStep * i, kTransportY, 35, 28);
    m_drive->Bar()->setGeometry(kDriveBarPlace);
    m_unitKmh->setGeometry(DialogUnitsToPixelsX(kKmhDu[0]), DialogUnitsToPixelsY(kKmhDu[1]),
                           DialogUnitsToPixelsX(kKmhDu[2]) + 12, DialogUnitsToPixelsY(kKmhDu[3]) + 2);
    m_unitMph->setGeometry(DialogUnitsToPixelsX(kMphDu[0]), DialogUnitsToPixelsY(kMphDu[1]),
                           DialogUnitsToPixelsX(kMphDu[2]) + 12, DialogUnitsToPixelsY(kMphDu[3]) + 2);
    // The time text is a one-line edit; the template's tall box reaches past the
    // window's bottom, where nothing would show anyway.
    m_timeText->setGeometry(PlaceOf(kTimeText).x, PlaceOf(kTimeText).y, PlaceOf(kTimeText).width,
                            kWindowHeight - PlaceOf(kTimeText).y);
}

void CPlayerDlg::SetUpSkins()
{
    for (const BitmapFaces& f : kBitmapButtons) {
        auto* button = FindControl<CBitmapButton>(this, f.id);
        button->LoadBitmaps(f.normal, f.pushed, f.focused, f.disabled);
    }
    for (const RoundFaces& f : kCommandButtons) {
        auto* button = FindControl<CControlButton>(this, f.id);
        button->SetEllipticRegion(f.region);
        button->SetFaceBitmaps(f.hover, f.normal, f.pressed);
    }
    for (const RoundFaces& f : kChromeButtons) {
        auto* button = FindControl<CControlButton>(this, f.id);
        button->SetBackgroundBitmap(kBackgroundBitmap, button->geometry());
        button->SetEllipticRegion(f.region);
        button->SetMaskBitmap(kRoundMaskBitmap);
        button->SetFaceBitmaps(f.hover, f.normal, f.pressed);
    }

    // Height 16, italic, light Arial (Liberation Sans stands in where Arial is absent).
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(16);
    m_font.setItalic(true);
    m_font.setWeight(QFont::ExtraLight);
    // The design's font is 6 pixels wide a character; the readout boxes are sized for it.
    m_font.setStretch(82);
    m_speedText->setFont(m_font);
    QFont timeFont(QStringLiteral("Arial"));
    timeFont.setPixelSize(13);
    m_timeText->setFont(timeFont);
}

void CPlayerDlg::SetUpPanels()
{
    m_record->setGeometry(0, 0, m_panelFrame->width(), m_panelFrame->height());
    m_information->setGeometry(0, 0, m_panelFrame->width(), m_panelFrame->height());
    m_information->SetReadoutFont(m_font);
    // The map page and its fallback go to the browser by full path.
    m_information->SetFolders(QDir(m_moduleDirectory).absolutePath() + u'/', m_tempDirectory);
    m_record->show();
    m_information->hide();
    m_tabs[0]->SetPushedState(true);
    m_tabs[1]->SetPushedState(false);
    m_record->SetOpenEnabled(false);
    m_tabs[1]->setEnabled(false);
    m_record->SetButtonFaces();
    m_record->Initialise();
}

void CPlayerDlg::SetUpSliders()
{
    m_positionSlider->SetChannelBitmaps(188, 188);
    m_positionSlider->SetRange(0, 1000, false);
    m_positionSlider->SetFixedSplit(0.99, true);
    m_positionSlider->SetThumbBitmap(189, 0xFF000000u, 0, 0);
    m_positionSlider->SetFocusRectEnabled(false, false);
    m_positionSlider->SetMargins(0, 10, 0);
    m_positionSlider->hide();
    m_telemetryPanel->hide();

    m_volumeSlider->SetChannelBitmaps(163, 164);
    m_volumeSlider->SetRange(0, 1000, false);
    m_volumeSlider->SetPos(500);
    m_volumeSlider->SetMargins(28, 0, 23);
    m_speakerOff = new QLabel(this);
    m_speakerOff->setObjectName(QStringLiteral("speakerOff"));
    m_speakerOff->setPixmap(SkinPixmap(kSpeakerOffBitmap));
    m_speakerOff->setGeometry(m_volumeSlider->x() - 24, m_volumeSlider->y() - 1, 20, 20);
    m_speakerOff->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_speakerOff->hide();
    m_sound.SetParts(m_volumeSlider, m_speakerOff);
    m_sound.SetNoteSink([this](const QString& note) { ShowVideoNote(note); });
    m_positionSlider->SetMarkRow(kMarkRowTop, kMarkRowHeight);
}

void CPlayerDlg::SetUpTooltips()
{
    for (const auto& tip : kTooltips) {
        if (QWidget* control = FindControl(this, tip[0]))
            control->setToolTip(UiText(tip[1]));
    }
}


void CPlayerDlg::WireCommands()
{
    // The command table: every button reports its own identifier; the keys,
    // the wheel, the window's menu and the clip export send theirs.
    const int commandIds[] = {kRecordTab, kInformationTab, kToStart, kFrameBack, kSkipBack, kStop, kPause, kPlay,
                              kSkipForward, kFrameForward, kToEnd, kOpenFile, kSnapshot, kPrint, kConfiguration,
                              kHelp, kMinimize, kClose, kLanguage, kUnitKmh, kUnitMph};
    for (int id : commandIds) {
        auto* button = FindControl<QAbstractButton>(this, id);
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    connect(m_input, &InputRouter::command, this, &CPlayerDlg::OnCommand);
    connect(&m_clipExport, &ClipExportController::commandRequested, this, &CPlayerDlg::OnCommand);
    connect(m_stills, &StillFromFrames::commandRequested, this, &CPlayerDlg::OnCommand);
    connect(m_stills, &StillFromFrames::noteRequested, this, &CPlayerDlg::ShowVideoNote);
    connect(m_stills, &StillFromFrames::stillSaved, &m_clipExport, &ClipExportController::AddStill);
    // The drop's source waits for the answer: the opening, and any message it
    // shows, comes after.
    connect(m_input, &InputRouter::pathsDropped, m_opener, &RecordingOpener::OpenPaths, Qt::QueuedConnection);
    connect(m_opener, &RecordingOpener::listed, this, [this] {
        update();
        ShowRecordPanel();
    });
    connect(m_opener, &RecordingOpener::playRequested, this, &CPlayerDlg::StartPlayback);

    // What the session and the clip export report.
    connect(&m_session, &PlaybackSession::playLooksChanged, this, &CPlayerDlg::SetPlayLooks);
    connect(&m_session, &PlaybackSession::noteRequested, this, [this](const QString& text, bool lasting) {
        lasting ? Note()->ShowLastingNote(text) : Note()->ShowNote(text);
    });
    // The note may sit on the engine's full-screen picture, which goes with it.
    connect(&m_session, &PlaybackSession::engineReleasing, this, [this] { m_notes->Host(false); });
    // The list follows what plays; it is not what starts a jump in the drive.
    connect(&m_session, &PlaybackSession::nowPlayingChanged, m_record, &CRecord::FollowCurrentRecord);
    // A continuous drive went on into the next recording on the same pictures.
    connect(&m_session, &PlaybackSession::recordingHandedOver, this, [this] {
        m_positionSlider->SetPos(0);
        ShowStartedRecording();
    });
    // Told after the start has finished, once per missing part.
    connect(&m_session, &PlaybackSession::decoderMissing, this,
            [this](const QString& text) { UiSeam::Warn(this, QStringLiteral("Kestrelview"), text); },
            Qt::QueuedConnection);
    connect(&m_clipExport, &ClipExportController::marksChanged, m_positionSlider, &CBitmapSlider::SetSpanMarks);
    connect(&m_clipExport, &ClipExportController::marksChanged, m_drive, &DriveView::ShowClipMarks);
    connect(m_drive, &DriveView::seekRequested, this, [this](double seconds) { ApplyMove(m_navigator.SeekDrive(seconds)); });
    connect(&m_marks, &MarksController::seekRequested, m_drive, &DriveView::seekRequested);
    connect(&m_marks, &MarksController::commandRequested, this, &CPlayerDlg::OnCommand);

    // The panels reach each other through the window.
    connect(m_information, &CInformation::previousRequested, m_record, &CRecord::SelectPreviousRecord);
    connect(m_information, &CInformation::nextRequested, m_record, &CRecord::SelectNextRecord);
    connect(m_telemetryPanel, &TelemetryPanel::surfacePicked, this, &CPlayerDlg::SeekFromStrip);
    connect(m_information, &CInformation::RouteSampleClicked, this, [this](const QString& path, int sample, int count) {
        ApplyMove(m_navigator.SeekToRouteSample(path, sample, count));
    });
    connect(m_information, &CInformation::TimedRouteSampleClicked, this, [this](const QString& path, int sample) {
        ApplyMove(m_navigator.SeekToTimedRouteSample(path, sample));
    });
    // A folder loaded while the information panel is in front (Ctrl+L) shows.
    m_record->SetSaveFolderCallback([this] {
        SaveRecordFolder();
        // A card loaded anew that does not list the recording on screen: its
        // picture goes with it.
        if (!m_session.Path().isEmpty() && m_session.PlayingRow() < 0)
            TransportCommand(kStop);
        ShowRecordPanel();
    });
    m_record->SetOpenTarget(this);
}

void CPlayerDlg::OnCommand(int id)
{
    // The command filter.
    if (id == kCancel) {
        CancelCommand();
        return;
    }
    if (id == kUnitKmh || id == kUnitMph) {
        SetUnit(id == kUnitKmh ? 1 : 0);
        return;
    }
    if (id >= kFirstLanguageMenuCommand && id <= kLastLanguageMenuCommand) {
        CurrentLanguage = id - kFirstLanguageMenuCommand;
        ApplyLanguage();
        return;
    }

    // The command table.
    switch (id) {
    case kAboutCommand: ShowAbout(); break;
    case kRecordTab: ShowRecordPanel(); break;
    case kInformationTab: ShowInformationPanel(); break;
    case kOpenFile: OpenFileCommand(); break;
    case kToStart:
    case kFrameBack:
    case kSkipBack:
    case kStop:
    case kPause:
    case kPlay:
    case kSkipForward:
    case kFrameForward:
    case kToEnd:
    case PlayerKeyCommand::kLongSkipBack:
    case PlayerKeyCommand::kLongSkipForward: TransportCommand(id); break;
    case kSnapshot: TakeSnapshot(); break;
    case kPrint: PrintFrame(); break;
    case kConfiguration: ShowConfiguration(); break;
    case kHelp: ShowHelp(); break;
    case kMinimize: showMinimized(); break;
    case kClose:
        // A close request comes back as the cancel command, after this handler.
        QMetaObject::invokeMethod(this, [this] { OnCommand(kCancel); }, Qt::QueuedConnection);
        break;
    case kLanguage:
        if (const int chosen = ChooseLanguageCommand(this, FindControl(this, kLanguage)); chosen >= 0)
            OnCommand(chosen);
        break;
    case PlayerKeyCommand::kToggleContinuousPlay: m_session.ToggleContinuousPlay(); break;
    case PlayerKeyCommand::kFasterRate:
    case PlayerKeyCommand::kSlowerRate:
    case PlayerKeyCommand::kNormalRate: m_session.ChangePlaybackRate(id); break;
    case PlayerKeyCommand::kNextEvent: ApplyMove(m_navigator.StepToEvent(+1)); break;
    case PlayerKeyCommand::kPreviousEvent: ApplyMove(m_navigator.StepToEvent(-1)); break;
    case PlayerKeyCommand::kPlayPause: TransportCommand(m_session.IsRunning() ? kPause : kPlay); break;
    case PlayerKeyCommand::kToggleFullScreen: ToggleFullScreen(); break;
    case PlayerKeyCommand::kToggleMute: m_sound.ToggleMute(); break;
    case PlayerKeyCommand::kVolumeUp: m_sound.Step(+1); break;
    case PlayerKeyCommand::kVolumeDown: m_sound.Step(-1); break;
    case PlayerKeyCommand::kNextRecording: m_record->SelectNextRecord(); break;
    case PlayerKeyCommand::kPreviousRecording: m_record->SelectPreviousRecord(); break;
    case PlayerKeyCommand::kLoadFolder: FindControl<QAbstractButton>(m_record, CRecord::kLoadButton)->click(); break;
    case PlayerKeyCommand::kShowKeys:
        // The list is drawn on the window, which full screen covers.
        if (FullScreenActive && !m_keyOverlay->isVisible())
            OnCommand(kCancel);
        m_keyOverlay->Toggle();
        break;
    case PlayerKeyCommand::kSetClipIn:
    case PlayerKeyCommand::kSetClipOut:
        if (const QString note = m_clipExport.SetMark(id == PlayerKeyCommand::kSetClipIn); !note.isEmpty())
            ShowVideoNote(note);
        break;
    case PlayerKeyCommand::kExportClip: m_clipExport.Export(this); break;
    case PlayerKeyCommand::kDropMark: ShowVideoNote(m_marks.Drop(this)); break;
    case PlayerKeyCommand::kShowMarks: m_marks.ToggleList(); break;
    case PlayerKeyCommand::kToggleStar: ShowVideoNote(m_marks.ToggleStar()); break;
    case PlayerKeyCommand::kTrackEarlier: ShowVideoNote(m_timed.NudgeTrack(-1.0)); break;
    case PlayerKeyCommand::kTrackLater: ShowVideoNote(m_timed.NudgeTrack(+1.0)); break;
    case PlayerKeyCommand::kTrackTenthEarlier: ShowVideoNote(m_timed.NudgeTrack(-0.1)); break;
    case PlayerKeyCommand::kTrackTenthLater: ShowVideoNote(m_timed.NudgeTrack(+0.1)); break;
    case PlayerKeyCommand::kCycleCameraLayout: ShowVideoNote(m_session.Pictures().CycleLayout()); break;
    case PlayerKeyCommand::kMirrorRearCamera: ShowVideoNote(m_session.Pictures().ToggleMirror()); break;
    case PlayerKeyCommand::kSaveCameraFrames: SaveCameraFrames(); break;
    case PlayerKeyCommand::kZoomIn:
    case PlayerKeyCommand::kZoomOut:
    case PlayerKeyCommand::kZoomReset:
    case PlayerKeyCommand::kPanLeft:
    case PlayerKeyCommand::kPanRight:
    case PlayerKeyCommand::kPanUp:
    case PlayerKeyCommand::kPanDown:
    case PlayerKeyCommand::kTogglePixels: m_zoom->Command(id); break;
    case PlayerKeyCommand::kStillFromFrames: m_stills->Command(id); break;
    default: break;
    }
}
void CPlayerDlg::CancelCommand()
{
    if (FullScreenActive) {
        FullScreenActive = false;
        LeaveFullScreen();
        return;
    }
    const auto answer = UiSeam::Ask(this, UiText(27), UiText(26), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    m_exitConfirmed = true;
    QDialog::reject();
}

void CPlayerDlg::SetUnit(int kmh)
{
    // The radio buttons move their own check mark; the unit only follows it.
    if ((ShowKMHMode != 0) == (kmh != 0))
        return;
    ShowKMHMode = kmh;
    WriteShowKMHMode(kmh);
    RedrawNow();
    m_record->ShowSpeedUnit();
    m_drive->ShowSummary();
}

void CPlayerDlg::RedrawNow()
{
    repaint();
}

void CPlayerDlg::accept()
{
    // Enter reaches the window as OK: nothing ends the program unasked.
    CancelCommand();
}

void CPlayerDlg::reject()
{
    CancelCommand();
}

void CPlayerDlg::closeEvent(QCloseEvent* event)
{
    if (m_exitConfirmed) {
        event->accept();
        return;
    }
    event->ignore();
    CancelCommand();
}

void CPlayerDlg::ShowRecordPanel()
{
    m_record->show();
    m_information->hide();
    m_tabs[0]->SetPushedState(true);
    m_tabs[1]->SetPushedState(false);
}

void CPlayerDlg::ShowInformationPanel()
{
    m_record->hide();
    m_information->show();
    m_tabs[0]->SetPushedState(false);
    m_tabs[1]->SetPushedState(true);
}

void CPlayerDlg::ShowAbout()
{
    CAboutDlg about(this);
    about.exec();
}

QString CPlayerDlg::HelpDocumentPath() const
{
    // "HelpFile" names the document when it is set; else the one shipped.
    const QString help = ReadHelpFile();
    return m_moduleDirectory + (help.isEmpty() ? QStringLiteral("help.html") : help);
}

void CPlayerDlg::ShowHelp()
{
    const QString path = HelpDocumentPath();
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(HelpDocumentUrl(path));
    ShowAbout();
}

void CPlayerDlg::ApplyLanguage()
{
    WriteDefaultLang(CurrentLanguage);
    m_qtTexts.Apply(CurrentLanguage);
    // The same tools in the same order as at set-up; the language button now
    // carries the language's own caption instead of a text of the table.
    for (const auto& tip : kTooltips) {
        QWidget* control = FindControl(this, tip[0]);
        if (!control)
            continue;
        control->setToolTip(tip[0] == kLanguage ? QString::fromUtf16(ChangeLanguageCaptions[CurrentLanguage])
                                                : UiText(tip[1]));
    }
    RedrawNow();
    m_record->RelabelRecordPanel();
    m_information->RelabelInformationPanel();
    m_information->ShowSensorAxes(m_timed.SensorAxesText());
    m_drive->ShowSummary();
    m_marks.List()->Relabel();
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

void CPlayerDlg::ShowConfiguration()
{
    // The card's setup.ini is beside its recordings; the folder may reach a
    // desktop portal's dialog, which knows no "./".
    ShowConfigurationDialog(this, RecordFolder.isEmpty() ? QDir(m_moduleDirectory).absolutePath() + u'/' : RecordFolder);
}


// ---- playback ---------------------------------------------------------------

void CPlayerDlg::SetPlayLooks(bool playPushed, bool pausePushed)
{
    m_transport[kPlay - kToStart]->SetPushedState(playPushed);
    m_transport[kPause - kToStart]->SetPushedState(pausePushed);
}

void CPlayerDlg::ReleaseEngine()
{
    m_session.Release();
}

void CPlayerDlg::StartPlayback()
{
    // 1-7: the engine before goes, a new one (or the one a continuous drive
    // opened ahead) renders CurrentVideoPath into the video area and runs.
    // The start timer is armed even when no engine can be made.
    m_startTimer.stop();
    m_startTimer.start();
    if (!m_session.Start(m_videoArea))
        return;
    m_still->Clear();

    // 8-9: the panels and looks of a playing recording.
    m_record->hide();
    m_information->hide();
    m_information->show();
    m_tabs[1]->setEnabled(true);
    m_videoArea->show();
    m_positionSlider->show();
    m_telemetryPanel->show();
    m_tabs[1]->SetPushedState(true);
    m_tabs[0]->SetPushedState(false);
    ShowStartedRecording();
}

void CPlayerDlg::ShowStartedRecording()
{
    // 10-13: the session holds the record's name, size and duration; the
    // strip's log is read afresh below.
    // What the recording before lacked is no word about this one.
    m_telemetryPanel->ShowAbsence(TelemetryPanel::Absence::None);
    m_information->ShowRecordingRoute(m_session.Path());
    // The panel just shown names what was asked to open at once: a display
    // tick still running from the last recording may end an unplayable one
    // before the start tick comes.
    m_information->SetVideoSize(m_session.Pictures().VideoSize());
    m_information->RefreshRecordInfo();
    // The log is read once, here: the strip draws it and its events are found in it.
    TelemetryParseReport report;
    ReadTelemetryLog(CurrentRecordName, &report);
    m_incidents.LoadLog(m_session.Path(), TheTelemetryTrack(), report);
    const std::vector<int> marks = m_incidents.MarkPositions();
    m_positionSlider->SetMarks(QVector<int>(marks.begin(), marks.end()));
    m_clipExport.RecordingStarted();
    m_drive->Show();
    m_marks.RecordingStarted();
    // Every other source is read off this thread; it arrives in TelemetryChanged.
    m_timed.Telemetry().Start(m_session.Path(), m_session.DurationSeconds());
    m_information->ShowPlayingClock(QString());
}

void CPlayerDlg::TelemetryChanged()
{
    const PlayingTelemetry& playing = m_timed.Telemetry();
    const RecordingTelemetry* telemetry = playing.Telemetry();
    if (!telemetry || playing.Path() != m_session.Path())
        return;
    // The map's route: an added track's over everything, the camera's timed
    // track where there is no log; a log's own comes from the panel's loader.
    const TimedTrack* positions = playing.PositionTrack();
    if (positions && (!telemetry->log || playing.HasAddedTrack()))
        m_information->ShowTimedRoute(playing.Path(), *positions, playing.DurationSeconds());
    ShowVideoNote(m_timed.RestoredTrackNote());
    m_information->ShowSensorAxes(m_timed.SensorAxesText());
    if (telemetry->log)
        return;  // a camera log's events were found at the start
    const TimedTrack* camera = playing.TimedCameraTrack();
    if (camera)
        m_incidents.LoadTimed(playing.Path(), *camera, playing.DurationSeconds());
    else
        m_incidents.Reset({}, 0);
    const std::vector<int> marks = m_incidents.MarkPositions();
    m_positionSlider->SetMarks(QVector<int>(marks.begin(), marks.end()));
}

void CPlayerDlg::StartTick()
{
    if (!m_session.HasEngine())
        return;
    m_startTimer.stop();
    // Paused, at the place to restore, running again.
    const int shown = m_session.RestorePosition();
    if (shown >= 0)
        m_positionSlider->SetPos(shown);
    m_displayTimer.stop();
    m_displayTimer.start();
    m_information->RefreshRecordInfo();
}

void CPlayerDlg::DisplayTick()
{
    // After the end the ticks go on (as designed) but change nothing: the
    // time and the speed stay those of the last frame on the picture, not
    // of the start the slider was put back to.
    if (m_session.HasEnded())
        return;
    m_notes->KeepRateNote();

    // 1. The strip, drawn off screen and copied once.
    QImage surface(m_telemetryPanel->size(), QImage::Format_RGB32);
    DrawTelemetry(surface);
    m_telemetryPanel->SetSurface(surface);

    // 2. Volume.
    m_sound.Apply();

    // 3. Position, or a seek the user made with the slider.
    const PlaybackSession::Tick tick =
        m_session.FollowSlider(m_positionSlider->GetPos(), m_positionSlider->IsDragging());
    if (tick.seeked)
        return;
    m_timeText->setText(FormatClock(static_cast<long long>(tick.currentSeconds)) + QLatin1Char('/') +
                        FormatClock(static_cast<long long>(tick.durationSeconds)));
    if (tick.ended) {
        EndOfRecording();
        return;
    }
    if (tick.sliderPosition >= 0)
        m_positionSlider->SetPos(tick.sliderPosition);
    m_drive->Follow();
    m_information->ShowPlayingClock(m_timed.ClockText(tick.currentSeconds));
}

void CPlayerDlg::EndOfRecording()
{
    if (ContinueDrive())
        return;
    // The end of a continuous drive stays on its last frame, paused, every
    // control at hand to go back.
    if (const int last = m_session.IsContinuousPlayOn() ? m_session.HoldLastFrame() : -1; last >= 0) {
        m_positionSlider->SetPos(last);
        m_drive->Follow();
        return;
    }
    // The last picture stays on the video area, dimmed, instead of black.
    KeepLastFrame(true);
    // The readouts, the date and the map's marker stay on the last moment, as
    // the time does, not on the start the slider goes back to.
    m_positionSlider->SetPos(kSliderEnd);
    QImage surface(m_telemetryPanel->size(), QImage::Format_RGB32);
    DrawTelemetry(surface);
    m_telemetryPanel->SetSurface(surface);
    m_information->ShowPlayingClock(m_timed.ClockText(m_session.DurationSeconds()));
    m_positionSlider->SetPos(0);
    m_session.EndRecording();
    RedrawNow();
    // Hiding and showing repaints the information panel; the list, when the
    // user has switched to it, stays in front with its tab pushed.
    if (m_information->isVisible()) {
        m_information->hide();
        m_information->show();
        m_information->repaint();
    }
    m_positionSlider->hide();
    m_telemetryPanel->hide();
    m_drive->Hide();
}

bool CPlayerDlg::ContinueDrive()
{
    if (!m_session.DriveContinues())
        return false;
    // The last picture stays, undimmed, until the next recording's first frame
    // covers it: the area never goes black in between.
    KeepLastFrame(false);
    m_positionSlider->SetPos(0);
    m_session.AdvanceDrive();
    // The same model updates, preview and open request as Next on the
    // information panel.
    m_record->SelectNextRecord();
    return true;
}

void CPlayerDlg::KeepLastFrame(bool dimmed)
{
    QImage frame;
    if (m_session.Pictures().GrabFrame(frame))
        m_still->ShowFrame(frame, dimmed);
    else
        m_still->Clear();
}

void CPlayerDlg::TransportCommand(int id)
{
    if (id == kPlay && !m_session.HasEngine()) {
        if (!m_session.Path().isEmpty())
            StartPlayback();
        return;
    }
    if (id == kFrameBack) {
        if (const DriveNavigator::Move back = m_navigator.StepBackAcross(); back.kind != PlaybackSession::RouteJump::None) {
            ApplyMove(back);
            return;
        }
    }
    const bool done = m_session.Transport(id);
    // Stop also clears what an ended recording left on the video area.
    if (id != kStop || (!done && !m_session.HasEnded()))
        return;
    // Stopped: back to the list, nothing left on the video area.
    m_still->Clear();
    m_displayTimer.stop();
    m_positionSlider->hide();
    m_videoArea->hide();
    m_telemetryPanel->hide();
    m_drive->Hide();
    ShowRecordPanel();
}

void CPlayerDlg::ApplyMove(const DriveNavigator::Move& move)
{
    switch (move.kind) {
    case PlaybackSession::RouteJump::Seeked:
        if (move.sliderPosition >= 0)
            m_positionSlider->SetPos(move.sliderPosition);
        m_drive->Follow();
        break;
    case PlaybackSession::RouteJump::StartAgain: StartPlayback(); break;
    case PlaybackSession::RouteJump::OpenRow:
        // A jump inside the drive starts the recording itself: no preview,
        // and the map page stays (its routes and marker follow the start).
        m_session.SetPath(RecordFolder + m_record->cell(move.row, RecordRowStore::kFileNameColumn));
        StartPlayback();
        break;
    case PlaybackSession::RouteJump::None: break;
    }
    ShowVideoNote(move.note);
}

void CPlayerDlg::SeekFromStrip(int surfaceX)
{
    // A user move of the slider: the next display tick seeks there.
    if (m_positionSlider->isVisible())
        m_positionSlider->SetPos(StripPositionAt(surfaceX, m_telemetryPanel->width()));
}

void CPlayerDlg::DrawTelemetry(QImage& surface)
{
    m_timed.DrawStrip(surface, CurrentRecordName, m_positionSlider->GetPos(), m_font);
}

// ---- full screen and the note on the picture ----------------------------------

void CPlayerDlg::ToggleFullScreen()
{
    m_dragger.Cancel();
    FullScreenActive = !FullScreenActive;
    if (FullScreenActive) {
        m_session.Pictures().SetFullScreen(true);
        m_notes->Host();
    } else {
        LeaveFullScreen();
    }
}

void CPlayerDlg::LeaveFullScreen()
{
    // The video surface switches back directly; the recording keeps playing.
    m_session.Pictures().SetFullScreen(false);
    m_notes->Host();
}

VideoNote* CPlayerDlg::Note() const
{
    return m_notes->Note();
}

void CPlayerDlg::ShowVideoNote(const QString& text)
{
    m_notes->Show(text);
}

// ---- opening recordings -------------------------------------------------------

void CPlayerDlg::OpenFileCommand()
{
    m_opener->OpenFileCommand();
}

void CPlayerDlg::OpenPaths(const QStringList& paths)
{
    m_opener->OpenPaths(paths);
}

void CPlayerDlg::OpenRecord()
{
    m_session.SetPath(m_record->SelectedRecordPath());
    m_information->GenerateMapPage(CurrentLanguage);
    StartPlayback();
}

// ---- snapshot and print ---------------------------------------------------------

void CPlayerDlg::TakeSnapshot()
{
    // What the area shows, every camera in its place, held still meanwhile.
    const bool running = m_session.Pictures().HoldStill(true);
    QImage picture;
    const QString saved =
        m_session.Pictures().GrabFrame(picture) ? SnapshotCommand(this, picture, m_tempDirectory) : QString();
    m_session.Pictures().ResumeAfterStill(running);
    if (!saved.isEmpty())
        ShowVideoNote(PlayerText(kPlayerTextSnapshotSaved) + QStringLiteral(u" \u00B7 ") + QFileInfo(saved).fileName());
}

void CPlayerDlg::PrintFrame()
{
    if (m_session.IsRunning())
        m_session.Transport(kPause);
    if (QImage picture; m_session.Pictures().GrabFrame(picture))
        PrintCommand(this, picture, m_tempDirectory);
}

void CPlayerDlg::SaveCameraFrames()
{
    const bool running = m_session.Pictures().HoldStill(true);
    const auto frames = m_session.Pictures().CameraFrames();
    const QStringList saved =
        frames.empty() ? QStringList() : SaveCameraFramesCommand(this, frames, QFileInfo(m_session.Path()).completeBaseName());
    m_session.Pictures().ResumeAfterStill(running);
    if (!saved.isEmpty())
        ShowVideoNote(PlayerText(kPlayerTextFramesSaved) + QStringLiteral(u" \u00B7 ") + QFileInfo(saved.first()).absolutePath());
}

// ---- chrome ---------------------------------------------------------------

void CPlayerDlg::paintEvent(QPaintEvent*)
{
    if (m_backgroundUnit != ShowKMHMode || m_background.isNull()) {
        m_background = SkinImage(kBackgroundBitmap).copy();
        QPainter composer(&m_background);
        composer.drawImage(kGaugePlace, SkinImage(ShowKMHMode ? kGaugeKmhBitmap : kGaugeMphBitmap));
        m_backgroundUnit = ShowKMHMode;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_background);
}

void CPlayerDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, kWindowWidth, kWindowHeight), kWindowCorner / 2.0, kWindowCorner / 2.0);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CPlayerDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragger.Press(event->globalPosition().toPoint());
    QDialog::mousePressEvent(event);
}

void CPlayerDlg::mouseMoveEvent(QMouseEvent* event)
{
    m_dragger.Move(this, event->globalPosition().toPoint(), event->buttons());
    QDialog::mouseMoveEvent(event);
}

void CPlayerDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragger.Cancel();
    QDialog::mouseReleaseEvent(event);
}


void CPlayerDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The window has no frame and so no system menu: its about item lives here,
    // with the player's own switches below it.
    QMenu menu(this);
    const QString text = CAboutDlg::MenuItemText();
    if (!text.isEmpty()) {
        menu.addAction(text, this, [this] { OnCommand(kAboutCommand); });
        menu.addSeparator();
    }
    QAction* drive = menu.addAction(PlayerText(kPlayerTextContinuousPlay));
    drive->setCheckable(true);
    drive->setChecked(m_session.IsContinuousPlayOn());
    connect(drive, &QAction::triggered, this, [this] { OnCommand(PlayerKeyCommand::kToggleContinuousPlay); });
    QAction* track = menu.addAction(PlayerText(kPlayerTextLoadGpsTrack), this, [this] { ShowVideoNote(m_timed.LoadTrack(this)); });
    track->setEnabled(m_session.HasEngine());
    m_marks.AddMenuItems(menu);
    m_clipExport.AddMenuItems(menu);
    m_stills->AddMenuItem(menu);
    menu.exec(event->globalPos());
}

QUrl HelpDocumentUrl(const QString& path)
{
    // The desktop resolves no relative file URL ("./help.html" when started
    // as ./kestrelview): the document leaves with its full path.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

bool CPlayerDlg::event(QEvent* event)
{
    if (event->type() == kOpenRecordEvent) {
        OpenRecord();
        return true;
    }
    return QDialog::event(event);
}

void CPlayerDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_keyOverlay->isVisible()) {
            m_keyOverlay->Close();
            return;
        }
        OnCommand(kCancel);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    default:
        // A key a focused control kept and did not use after all.
        if (!RunKeyCommand(CommandForKey(event->keyCombination())))
            QDialog::keyPressEvent(event);
    }
}

DriveBar* CPlayerDlg::DriveStrip() const
{
    return m_drive->Bar();
}

const DriveOverview& CPlayerDlg::Overview() const
{
    return m_drive->Overview();
}

bool CPlayerDlg::RunKeyCommand(int command)
{
    return m_input->RunKeyCommand(command);
}
