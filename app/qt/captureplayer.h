#pragma once
// The engines of the playing capture, one per camera, on one clock: the lead
// (the front, or the first whole camera when the front does not play) and the
// cameras that follow it through ChannelGroup, with what they show (layout,
// mirror, full screen, frames) and the commands that move them together.
// Engines come from a factory, so that tests can put other engines in. Owned
// by the playback session, which decides when to open, seek and hand over;
// UI thread only.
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

    // A seek of the lead that keeps the play state, the other cameras brought along.
    void SeekAll(double seconds, bool exact);
    void SetPlaybackRate(double rate);
    void SetAudioVolume(long hundredthsDb);
    // The middle of the lead's last frame (the end itself would end it).
    double LastFrameSeconds(double durationSeconds) const;
    bool ShowsLastFrame(double durationSeconds) const;
    bool ShowsFirstFrame() const;

    void SetFullScreen(bool on);
    QWidget* FullScreenPicture() const;
    bool ClickOnPicture(QPointF areaPoint, QSize areaSize) { return m_channels.ClickAt(areaPoint, areaSize); }
    bool GrabFrame(QImage& frame) const;
    std::vector<std::pair<QString, QImage>> CameraFrames() const;
    bool HoldStill(bool always);
    void ResumeAfterStill(bool wasRunning);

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
};
