#pragma once
// CDXGraph: the playback engine, one GStreamer playbin per opened recording.
// Owned on the heap by the main window (one per start of playback) and by the
// record list's preview; every operation is called on the user-interface thread.
// Results are plain: bool, seconds as double, outputs left unchanged on failure.
// No GStreamer type appears here; the pipeline lives in a private struct.
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

class CDXGraph {
public:
    // KeyFrame is quick and lands on the key frame at or before the target (what a
    // slider drag wants); Accurate shows the frame that covers the target.
    enum class SeekMode { KeyFrame, Accurate };

    CDXGraph();
    virtual ~CDXGraph();
    CDXGraph(const CDXGraph&) = delete;
    CDXGraph& operator=(const CDXGraph&) = delete;

    // Builds the pipeline. False when one already exists (it is kept) or when an
    // element cannot be made; whatever was made is held until ReleaseAll.
    bool Create();
    // Stops the pipeline and gives everything back; removes the video surface.
    // Safe to call again and on an engine whose Create failed.
    void ReleaseAll();

    // Opens the file (absolute, or relative to the current folder) and prerolls
    // it, so that size, duration and the first frame are known on return; the
    // engine is then paused at the start. False for a missing or unplayable file.
    bool RenderFile(const QString& path);
    // RenderFile in two halves, for a file opened while another plays: OpenFile
    // begins the preroll and returns at once (false for a missing or unreadable
    // file); FinishOpening waits at most timeoutMs for it to end, and once it
    // has, size and duration are known as after RenderFile. Pending: still
    // prerolling, ask again.
    enum class Opening { Pending, Ready, Failed };
    bool OpenFile(const QString& path);
    // The file opened (absolute); empty before one.
    QString FilePath() const;
    Opening FinishOpening(int timeoutMs);
    // Puts a video surface into target: a child at (0, 0) with target's size that
    // lets mouse input through to target. Shown when target is not null.
    bool SetDisplayWindow(QWidget* target);

    // State queries wait at most 10 ms for a change in progress to settle; a
    // change still in progress reports the state being entered.
    bool IsRunning();
    bool IsPaused();
    bool IsStopped();
    // True without doing anything when already in that state.
    bool Run();
    bool Pause();
    bool Stop();

    // Seconds = media units (100 ns) / 10^7. Outputs unchanged on failure. At the
    // end of the stream the position equals the duration exactly.
    bool GetCurrentPosition(double& seconds);
    bool GetDuration(double& seconds);
    // Units = seconds * 10^7 truncated toward zero. Targets before 0 go to 0,
    // targets at or past the end go to the end. The playback rate is kept.
    bool SetCurrentPosition(double seconds, SeekMode mode = SeekMode::KeyFrame);
    // Playback speed, 0.25 to 4 (1 is normal); audio keeps its pitch. Positions
    // and the duration stay in media time. Kept by every seek and frame step and
    // by a later RenderFile; false outside the range or without a pipeline.
    bool SetPlaybackRate(double rate);
    double PlaybackRate() const;
    // Hundredths of a decibel: 0 full volume, -10000 silence; outside that, false.
    bool SetAudioVolume(long hundredthsDb);
    // Advances one video frame; a running engine is paused first.
    bool StepOneFrame();
    // Shows the frame just before the one on screen (an accurate seek, at the
    // playback rate); at the first frame it stays there. Presses that come
    // before the last one has landed each go one frame further.
    bool StepBackOneFrame();
    // Waits, at most timeoutMs, until a seek, step or change of state in
    // progress has landed and its frame is on the sink; false when it has not.
    bool WaitUntilSettled(int timeoutMs);
    // The media time at which the frame on screen starts, and how long it
    // lasts; false without a frame. A decoder clips the first frame after an
    // accurate seek to the seek's target, so that frame starts there.
    bool GetShownFrame(double& startSeconds, double& durationSeconds);

    // The cameras of one drive play side by side, an engine each. Engines
    // that play together share one clock, the system's monotonic one, instead
    // of each following its sound card. Call before the first Run.
    void UseCommonClock();
    // Leaves the sound out of the files rendered from now on (a second camera
    // of a drive: the lead's sound is the drive's, and decoding this one's
    // would only cost).
    void SetAudioEnabled(bool on);
    // Runs in step with lead, which runs on the common clock: this engine's
    // media time t is shown when the lead shows t + offsetSeconds, also when
    // that moment lies ahead (the picture then waits on its frame). This
    // engine must be paused on a frame, its last seek settled. False, and
    // nothing done, when either engine lacks a frame or the lead is not running.
    bool RunInStepWith(CDXGraph& lead, double offsetSeconds);
    // A drive without a seam between its recordings: the engine of the next
    // recording draws into the surface of the one that plays now (owner),
    // from the first frame it plays on; until then the owner's frames stay on
    // it, and a frame of the owner's that comes later than ours is not drawn.
    // Before or after OpenFile; the preroll is at the size the picture takes
    // there (one already done is done again: WaitUntilSettled tells when).
    // Runs nothing: RunInStepWith then starts it on the lead's clock the
    // moment the owner's stream ends. False without a surface to share, or
    // when the owner is followed already.
    bool ShareSurfaceOf(CDXGraph& owner);
    // An engine started by RunInStepWith goes on on its own (it leads now):
    // a later pause, seek and run keep its place, as for one started by Run.
    void KeepOwnTime();
    // Draws into the owner's surface no more (a hand-over called off).
    void StopSharingSurface();
    // The owner's surface becomes this engine's own, with whatever it shows
    // (full screen, mirrored); the owner has none after. This engine's newest
    // frame is drawn on it. False when the owner has no surface.
    bool TakeSurfaceOf(CDXGraph& owner);
    // Called on the user-interface thread when the stream has played to its
    // end (or broken off while playing); empty for none. Not called for the
    // end a seek lands on.
    void SetEndNotifier(std::function<void()> notify);
    // Shows the picture mirrored left to right (some rear cameras record it
    // so); the current image and the snapshot stay as decoded.
    void SetMirrored(bool on);
    bool IsMirrored() const;

    // Native video size; 0 x 0 (and true) when the size is not known.
    bool GetVideoSize(long& width, long& height);
    // On: the surface becomes a frameless full-screen window that passes mouse
    // presses, double-clicks and keys on to the target widget. Off: back into the
    // target, filling it.
    bool SetFullScreen(bool on);
    // The frame on screen at the video's native size, 32 bits (RGB32): the frame
    // SaveSnapshot writes. False, frame unchanged, when there is none yet.
    bool GetCurrentImage(QImage& frame);
    // The same frame as the picture shows it: only the enlarged part, scaled
    // to the frame's size, when the picture is enlarged; the whole else.
    bool GetShownImage(QImage& frame);
    // The widget that shows the picture: inside the target, or the full-screen
    // window while full screen; null without one. A child widget laid over it
    // (a note on the picture) shows on top of the video.
    QWidget* SurfaceWidget() const;
    // Writes the current frame as a 32-bit bitmap file (an existing file is
    // replaced). False when there is no frame or the file cannot be written.
    bool SaveSnapshot(const QString& path);

    // Starts finding out, on a worker thread, whether the picture can go
    // through the graphics card (loading a graphics driver is slow): call once
    // early at start-up, before the first engine is made. Without it the first
    // Create finds out itself.
    static void PrepareVideoPath();

    // Empty when every GStreamer element the player needs is installed; else one
    // sentence naming the Debian package(s) to install.
    static QString MissingPluginsMessage();

    // A decoder or demuxer the last rendered file needs that GStreamer does
    // not have (its video then stays black, or the file does not open):
    // GStreamer's description ("H.265 (Main Profile) decoder") and installer
    // detail ("gstreamer|1.0|...|decoder-video/x-h265, ..."); both empty when
    // nothing was missing. Known once RenderFile has returned.
    struct MissingPlugin {
        QString description;
        QString detail;
        bool IsEmpty() const { return detail.isEmpty(); }
    };
    MissingPlugin MissingDecoder() const;

private:
    void FollowSurfaceView();

    struct Impl;
    std::unique_ptr<Impl> d;
};
