#pragma once
// The engines of the playing capture, one per camera, on one clock: the lead
// (the front, or the first whole camera when the front does not play) and the
// cameras that follow it through ChannelGroup, and the commands that move them
// together: the transport's seeks and steps, the slider's seeks, landing a
// start at a moment. Engines come from a factory, so that tests can put other
// engines in; what the cameras show is CapturePictures'. Owned by the playback
// session, which decides when to open, seek and hand over; UI thread only.
#include "capturepairing.h"
#include "captureclock.h"
#include "cdxgraph.h"
#include "channelgroup.h"
#include "enginefactory.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

class CapturePlayer {
public:
    explicit CapturePlayer(EngineFactory factory = {});
    ~CapturePlayer();
    CapturePlayer(const CapturePlayer&) = delete;
    CapturePlayer& operator=(const CapturePlayer&) = delete;

    // Opens the capture's lead: the engine prepared for it, else a new one
    // rendering the front, else (the front does not render, or skipFront)
    // the first other camera that does. False when no engine can be made.
    // rendered: whether any camera rendered.
    bool OpenLead(const RecordCapture& capture, std::vector<std::unique_ptr<CDXGraph>>& prepared, bool skipFront,
                  bool& rendered);
    // Opens the cameras after the lead (a prepared one where there is one;
    // one that does not render is left out) and lays them out over display,
    // their offsets counted from the lead's start, each at the playback
    // rate. Nothing runs yet.
    void OpenOthers(const RecordCapture& capture, const std::vector<ChannelOffset>& offsets,
                    std::vector<std::unique_ptr<CDXGraph>>& prepared, QWidget* display, double rate);
    // The next capture's engines (as many, in the same order) take the
    // cameras' places and surfaces; the ended ones are given back.
    std::vector<std::unique_ptr<CDXGraph>> TakeOver(std::vector<std::unique_ptr<CDXGraph>> engines,
                                                    const std::vector<CaptureChannel>& channels,
                                                    const std::vector<ChannelOffset>& offsets, bool aligned);
    // Stops and gives back every engine.
    void Release();

    CDXGraph* Lead() const { return m_engines.empty() ? nullptr : m_engines.front().get(); }
    bool HasEngine() const { return !m_engines.empty(); }
    // The engine of a camera (0 is the lead); null outside.
    CDXGraph* Engine(int channel) const;
    std::vector<CDXGraph*> Engines() const;
    const ChannelGroup& Channels() const { return m_channels; }
    ChannelGroup& Channels() { return m_channels; }
    bool IsRunning() const { return Lead() && Lead()->IsRunning(); }
    // The lead's position; 0 without one or when it cannot be read.
    double CurrentSeconds() const;

    // The lead's frame size and duration; empty and 0 when it cannot tell.
    QSize VideoSize() const;
    double DurationSeconds() const;

    // A seek of the lead that keeps the play state, the other cameras brought along.
    void SeekAll(double seconds, bool exact);
    // The seek of a move of the position slider: key frames keep a drag
    // quick; a click, a key or the drag's end lands exactly. A running
    // capture keeps running.
    void SeekFromSlider(double seconds, bool dragging);
    // Once, when a drag whose last seek went to a key frame has ended: true,
    // and LandDrag puts the picture exactly where the thumb was let go.
    bool DragEndedInexact(bool dragging);
    void LandDrag() { SeekAll(m_dragTargetSeconds, true); }
    // Every camera runs in step, or pauses.
    void Run() { m_channels.RunInStep(); }
    void Pause() { m_channels.PauseAll(); }
    // The seeking commands of the transport (to start, frame back, the
    // skips, to end), paused where they land; false for another id. In a
    // continuous drive End stays on the last frame, which would otherwise
    // go on into the next recording.
    bool SeekCommand(int id, bool continuous);
    // One frame on, paused, every camera with the lead.
    void StepForward();
    // A start at a moment: the lead prerolled and moved exactly to seconds
    // (held to its duration), or to its last frame without seconds. The
    // moment it shows.
    double LandLead(std::optional<double> seconds);
    // The start tick's seek of the lead; with onlyWhenShort, only when it
    // still stands before seconds (its seek came before the preroll).
    void SeekLead(double seconds, bool onlyWhenShort = false);
    // Every camera paused on the lead's last frame; its moment, or nothing
    // without a lead or a duration.
    std::optional<double> HoldLastFrame(double durationSeconds);
    void SetPlaybackRate(double rate);
    void SetAudioVolume(long hundredthsDb);
    // The middle of the lead's last frame (the end itself would end it).
    double LastFrameSeconds(double durationSeconds) const;
    bool ShowsLastFrame(double durationSeconds) const;
    bool ShowsFirstFrame() const;

    // A drive watched full screen goes on full screen through its starts.
    void SetFullScreen(bool on);

private:
    std::unique_ptr<CDXGraph> makeEngine(bool sound) const;

    EngineFactory m_factory;
    std::vector<std::unique_ptr<CDXGraph>> m_engines;  // [0] leads
    // The capture's camera that leads, and the first one that may follow it.
    std::size_t m_leadChannel = 0;
    std::size_t m_firstOther = 1;
    ChannelGroup m_channels;
    long m_volumeHundredthsDb = 0;
    bool m_fullScreen = false;
    // The last slider seek was a key-frame seek of a drag still going on, to
    // m_dragTargetSeconds; the drag's end makes it exact.
    bool m_dragSeekInexact = false;
    double m_dragTargetSeconds = 0.0;
};
