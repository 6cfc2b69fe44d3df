#pragma once
// What plays in the main window, without the window: the engines of the
// playing recording, the engine opened ahead for a continuous drive, the
// playback rate, the path and duration, the positions to restore at a start
// and the following of the position slider. A QObject of the UI thread owned by
// the main window; it reads the list's rows through RecordRowStore, touches no
// widget but the area its engines draw into, and reports through return values
// and signals.
//
// The engines form a list whose first member leads: the position, the end and
// the transport are the lead's. Further engines (the other cameras of the
// row's capture) follow the lead's clock through ChannelGroup; the session,
// not the window, owns every one of them.
#include "captureplayer.h"
#include "continuousplay.h"
#include "drive.h"
#include "driveplayback.h"
#include "handover.h"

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
    // Read once by each start; stays after the engine is released.
    double DurationSeconds() const { return m_durationSeconds; }
    // The duration, or the engine's own when the start could not read it.
    double KnownDurationSeconds() const;
    // The lead's position; 0 without an engine or when it cannot be read.
    double CurrentSeconds() const { return m_capture.CurrentSeconds(); }
    QSize VideoSize() const { return m_videoSize; }
    CDXGraph* Engine() const { return m_capture.Lead(); }
    bool HasEngine() const { return m_capture.HasEngine(); }
    bool IsRunning() const { return m_capture.IsRunning(); }
    // The list's row of the recording at its start; -1 when it is not listed.
    int PlayingRow() const;

    // Where every start seeks to, in thousandths of the duration; 0 is none.
    int SavedPosition() const { return m_savedPosition; }
    void SetSavedPosition(int thousandths) { m_savedPosition = thousandths; }

    // Releases the engines and opens Path() into display (an engine prepared
    // for it in a continuous drive is taken over), then runs it. False when
    // no engine could be made: the failed one stays, as the design has it.
    // Sets CurrentRecordName, the video size and the duration.
    bool Start(QWidget* display);
    // Stops and gives back every engine of the recording.
    void Release();
    // The start tick: pause, seek to the start or saved position, run. The
    // slider value to show at once, or -1.
    int RestorePosition();
    // The display tick's step: the slider's value is the user's seek when it
    // differs from the one set last (LastSliderPosition); otherwise the slider
    // follows the lead and, in a drive, the next engine is opened in time.
    Tick FollowSlider(int sliderPosition, bool dragging);

    // The transport table (1002..1010 and the long skips), on the lead; false
    // without an engine or for another id. Stop releases the engines.
    bool Transport(int id);
    // An exact seek that keeps the play state, the slider showing sliderPosition.
    void SeekTo(double seconds, int sliderPosition);
    // A click on a route of the map, at the slider position of its sample: the
    // playing recording seeks there; an ended one, or a neighbour row, starts
    // there (the caller starts it, or opens the row).
    RouteJump SeekToRoute(const QString& recordPath, int sliderPosition);
    // The slider position of the lead's end has come: looks of a stopped
    // recording, no place to restore, the engines released.
    void EndRecording();

    // Continuous play through the list's rows.
    bool IsContinuousPlayOn() const { return m_continuousPlay.IsOn(); }
    // The switch as the settings hold it; the toggle writes it back.
    void SetContinuousPlay(bool on) { m_continuousPlay.SetOn(on); }
    void ToggleContinuousPlay();
    // Whether the drive goes on at the lead's end; when not, an engine opened
    // ahead is given back.
    bool DriveContinues();
    // Leaves the ended recording for the next row: the engines released and
    // the playing row made current, so that the list's Next opens the row after.
    void AdvanceDrive();
    const PreparedEngine& NextEngine() const { return m_handOver.Prepared(); }
    void DiscardPreparedEngine() { m_handOver.Discard(); }

    // ], [ and Backspace; the note shows the rate.
    void ChangePlaybackRate(int command);
    double PlaybackRate() const { return m_playbackRate; }
    QString PlaybackRateNote() const;

    void SetFullScreen(bool on) { m_capture.SetFullScreen(on); }
    void SetAudioVolume(long hundredthsDb);
    // What the video area shows: the lead's frame, or every camera's
    // composed as laid out; false without one.
    bool GrabFrame(QImage& frame) const { return m_capture.GrabFrame(frame); }
    // Holds the picture still for a snapshot or the cameras' frames: every
    // camera paused (with several cameras only, unless always); true when
    // they ran, for ResumeAfterStill.
    bool HoldStill(bool always = false) { return m_capture.HoldStill(always); }
    void ResumeAfterStill(bool wasRunning) { m_capture.ResumeAfterStill(wasRunning); }
    // Each camera's frame at its own size with its role's word ("front",
    // "rear") for file names; the lead alone as the front.
    std::vector<std::pair<QString, QImage>> CameraFrames() const { return m_capture.CameraFrames(); }
    // V and H: the cameras' next layout, the rear camera mirrored or not
    // (both remembered); the note for the picture, or empty.
    QString CycleCameraLayout() { return m_capture.Channels().CycleLayout(); }
    QString ToggleRearMirror() { return m_capture.Channels().ToggleMirror(); }
    // Whether the picture shows several cameras.
    bool ShowsSeveralCameras() const { return m_capture.Channels().IsActive(); }

    // The playing state: nothing opened, a recording running or paused, or
    // the last one ended (its last frame kept on the picture).
    bool HasEnded() const { return m_ended; }

    // The drive the playing recording belongs to: its recordings, each with
    // its cameras, on one clock (a drive of the recording alone when no
    // other joins it); kept while its recordings play one after the other.
    const Drive& CurrentDrive() const { return m_drive.Current(); }
    // Where drives come from: the list's background grouping, when it has
    // grouped the recording (else the session groups it itself).
    void UseListGrouping(DrivePlayback::GroupingSource source) { m_drive.SetGroupingSource(std::move(source)); }
    // The cameras of a recording: its drive's value when the drive holds it,
    // else the list's.
    RecordCapture CaptureOf(const QString& path) const;
    // The playing recording's place in the drive, -1 when none.
    int DriveIndex() const;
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

    // The cameras of the playing row (the lead and those that follow it);
    // for tests, the window asks the session to act.
    const ChannelGroup& Channels() const { return m_capture.Channels(); }
    // The engine of a camera of the row (0 is the lead); null outside.
    CDXGraph* ChannelEngine(int channel) const { return m_capture.Engine(channel); }
    // The widget the picture is on while full screen: the lead's surface, or
    // the deck of the row's cameras; null without one.
    QWidget* FullScreenPicture() const { return m_capture.FullScreenPicture(); }
    // A click on the video area (not a drag): an inset camera becomes the
    // large one. True when it did.
    bool ClickOnPicture(QPointF areaPoint, QSize areaSize) { return m_capture.ClickOnPicture(areaPoint, areaSize); }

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
    void PrepareNextRecording(double currentSeconds);
    // The next recording of the drive could not be opened ahead and has no
    // other camera that plays.
    bool NextIsUnplayable() const;
    static QString SkippedNote(const QString& path);
    // The recording opened ahead starts on the lead's clock at its end.
    void ArmHandOver();
    // Before anything moves the playing recording: a start on the clock
    // that has begun is gone through with, one still ahead called off.
    void SettleHandOver();
    // The next recording's engines take the cameras' places; false when
    // nothing fits (the caller starts it afresh).
    bool CompleteHandOver();
    // A recording opened elsewhere in the drive starts as the playing one
    // stood: paused stays paused.
    void KeepPlayState(const QString& path);
    bool StepIntoNextRecording();
    void LeadEnded();
    // A seek of the lead to seconds that keeps the play state, the other
    // cameras brought along.
    void SeekAll(double seconds, bool exact);
    void ReportMissingDecoder();

    QString m_path;
    double m_durationSeconds = 0.0;
    QSize m_videoSize;
    int m_savedPosition = 0;
    // Where the next start seeks to once (thousandths), for a recording
    // opened from the map; unlike m_savedPosition it is used up by that start.
    int m_startPosition = 0;
    // The same in seconds, for a recording opened at a moment of the drive.
    std::optional<double> m_startSeconds;
    // Opened at its last frame (a step back from the next recording's first).
    bool m_startAtLastFrame = false;
    // The next start is a jump inside the drive: its row becomes the list's current one.
    bool m_jumpedTo = false;
    // The recording whose start stays paused, for the start and its tick.
    QString m_startPausedPath;
    bool m_holdPaused = false;
    // The slider value of the moment a start landed on, for the start tick; -1 none.
    int m_startShown = -1;
    // And its moment, which the start tick makes sure of (a seek before the preroll is lost).
    double m_startShownSeconds = 0.0;
    bool m_ended = false;
    DrivePlayback m_drive;
    // The last slider seek was a key-frame seek of a drag still going on, to
    // m_dragTargetSeconds; the drag's end makes it exact.
    bool m_dragSeekInexact = false;
    double m_dragTargetSeconds = 0.0;

    CapturePlayer m_capture;
    long m_volumeHundredthsDb = 0;
    HandOver m_handOver;
    ContinuousPlay m_continuousPlay;
    double m_playbackRate = 1.0;
};
