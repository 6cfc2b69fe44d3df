#pragma once
// What plays in the main window, without the window: a façade over the drive
// that plays (DrivePlayback), the engines of the playing capture
// (CapturePlayer, its pictures CapturePictures) and the hand-over of a
// continuous drive (HandOver). It keeps the order of a start, a start tick
// and a display tick, the path and duration, the positions to restore at a
// start and the rate; what to open, seek or hand over is decided by the
// classes it owns. A QObject of the UI thread owned by the main window; it
// reports through return values and signals, and nobody outside it reaches
// its engines.
#include "capturepictures.h"
#include "captureplayer.h"
#include "continuousplay.h"
#include "drive.h"
#include "driveplayback.h"
#include "handover.h"
#include "startpoint.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CDXGraph;
class QImage;
class QWidget;

class PlaybackSession : public QObject {
    Q_OBJECT
public:
    // Where a seek to another place lands (a route's sample, a drive's moment).
    struct RouteJump {
        enum Kind { None, Seeked, StartAgain, OpenRow } kind = None;
        int row = -1;
    };
    // What a display tick learned from following the slider.
    struct Tick {
        bool seeked = false;         // the slider had moved: its value became the position
        bool ended = false;          // the lead reached its end (nothing else was done)
        double currentSeconds = 0.0; // the lead's position; 0 without an engine
        double durationSeconds = 0.0;
        int sliderPosition = -1;     // a value the slider takes now, or -1 to leave it
    };

    explicit PlaybackSession(QObject* parent = nullptr);
    // Every engine of the session (the playing capture's and those opened
    // ahead) made by factory.
    PlaybackSession(EngineFactory factory, QObject* parent = nullptr);
    ~PlaybackSession() override;

    // The recording a start opens (a full path).
    QString Path() const { return m_path; }
    void SetPath(const QString& path) { m_path = path; }
    // Read once by each start (or from the engine when the start could not);
    // stays after the engine is released.
    double DurationSeconds() const;
    // The lead's position; 0 without an engine or when it cannot be read.
    double CurrentSeconds() const { return m_capture.CurrentSeconds(); }
    bool HasEngine() const { return m_capture.HasEngine(); }
    bool IsRunning() const { return m_capture.IsRunning(); }
    // The playing state: nothing opened, a recording running or paused, or
    // the last one ended (its last frame kept on the picture).
    bool HasEnded() const { return m_ended; }
    // The list's row of the recording at its start; -1 when it is not listed.
    int PlayingRow() const { return m_drive.Row(); }
    // What the cameras show, and the operations on their pictures.
    CapturePictures& Pictures() { return m_pictures; }
    const CapturePictures& Pictures() const { return m_pictures; }

    // Where every start seeks to, in thousandths of the duration; 0 is none.
    int SavedPosition() const { return m_start.Saved(); }
    void SetSavedPosition(int thousandths) { m_start.SetSaved(thousandths); }

    // The design's order of a recording: Start (an engine prepared for it in
    // a continuous drive is taken over; false when no engine could be made,
    // the failed one staying, as the design has it; sets CurrentRecordName
    // and the duration), RestorePosition at the start tick
    // (the slider value to show at once, or -1), FollowSlider at each display
    // tick (the slider's value is the user's seek when it differs from the
    // one set last, LastSliderPosition; otherwise the slider follows the
    // lead and a drive's next capture is opened in time), EndRecording when
    // the lead's end has come, Release to give every engine back.
    bool Start(QWidget* display);
    int RestorePosition();
    Tick FollowSlider(int sliderPosition, bool dragging);
    void EndRecording();
    void Release();

    // The transport table (1002..1010 and the long skips), on the lead; false
    // without an engine or for another id. Stop releases the engines.
    bool Transport(int id);
    // An exact seek that keeps the play state, the slider showing sliderPosition.
    void SeekTo(double seconds, int sliderPosition);
    // A click on a route of the map, at the slider position of its sample: the
    // playing recording seeks there; an ended one, or a neighbour row, starts
    // there (the caller starts it, or opens the row).
    RouteJump SeekToRoute(const QString& recordPath, int sliderPosition);

    // Continuous play through the list's rows, the switch as the settings
    // hold it; the toggle writes it back.
    bool IsContinuousPlayOn() const { return m_continuousPlay.IsOn(); }
    void SetContinuousPlay(bool on) { m_continuousPlay.SetOn(on); }
    void ToggleContinuousPlay();
    // Whether the drive goes on at the lead's end; when not, an engine opened
    // ahead is given back.
    bool DriveContinues();
    // Leaves the ended recording for the next row: the engines released and
    // the playing row made current, so that the list's Next opens the row after.
    void AdvanceDrive();

    // ], [ and Backspace; the note shows the rate.
    void ChangePlaybackRate(int command);
    double PlaybackRate() const { return m_playbackRate; }
    void SetAudioVolume(long hundredthsDb);

    // The drive the playing recording belongs to: its recordings, each with
    // its cameras, on one clock (a drive of the recording alone when no
    // other joins it); kept while its recordings play one after the other.
    const Drive& CurrentDrive() const { return m_drive.Current(); }
    // Where drives come from: the list's background grouping, when it has
    // grouped the recording (else the session groups it itself).
    void UseListGrouping(DrivePlayback::GroupingSource source) { m_drive.SetGroupingSource(std::move(source)); }
    // The playing recording's place in the drive, -1 when none.
    int DriveIndex() const { return m_path.isEmpty() ? -1 : m_drive.Index(); }
    // The playing moment on the drive's clock (the recording's end once ended).
    double DriveSeconds() const;
    // A moment anywhere in the drive: the playing recording seeks there,
    // keeping its play state; another recording of the drive (or the ended
    // one) is to start there: the caller opens the row (OpenRow) or starts
    // the recording again (StartAgain).
    RouteJump SeekDrive(double driveSeconds);
    // `,` on the first frame of a recording in a continuous drive: the drive's
    // recording before opens on its last frame, paused (OpenRow); None when
    // the step stays within the recording.
    RouteJump StepBackAcross();
    // The end of the last recording of a continuous drive: the lead paused
    // on its last frame with every camera, the recording still open. The
    // slider's position there, or -1 when nothing could be held.
    int HoldLastFrame();

signals:
    // The pushed looks of play (1007) and pause (1006).
    void playLooksChanged(bool playPushed, bool pausePushed);
    // A decoder the recording needs is missing: one sentence naming its package.
    void decoderMissing(const QString& text);
    // A note for the picture; a lasting one stays until replaced.
    void noteRequested(const QString& text, bool lasting);
    // The engines are about to go, with the surfaces they show.
    void engineReleasing();
    // The next recording of a continuous drive plays on from the end of the
    // one before, on the same pictures (Path() and the list's current row
    // are its own now); nothing was opened anew.
    void recordingHandedOver();
    // Another recording plays (a start or a hand-over); driveChanged when
    // it belongs to another drive.
    void nowPlayingChanged(bool driveChanged);

private:
    friend class SessionProbe;  // the tests' view of the engines

    void reportMissingDecoder();
    void adoptHandedOver(const DrivePlayback::NextCapture& next);
    // A seek of the lead to seconds that keeps the play state, the other
    // cameras brought along; a hand-over on the clock settled first.
    void seekAll(double seconds, bool exact);

    QString m_path;
    double m_durationSeconds = 0.0;
    StartPoint m_start;
    bool m_ended = false;
    DrivePlayback m_drive;
    CapturePlayer m_capture;
    CapturePictures m_pictures;
    ContinuousPlay m_continuousPlay;
    // Declared after what it serves (the drive, the capture, the switch).
    HandOver m_handOver;
    double m_playbackRate = 1.0;
};
