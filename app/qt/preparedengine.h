#pragma once
// The engines of the recording that plays next in a continuous drive, one per
// camera of its capture, opened and paused on their first frames ahead of
// time. Armed, they draw into the playing cameras' surfaces and run on the
// lead's clock so that the next recording's first frame shows the moment the
// playing one's stream ends: no frame is held longer than its own time, and
// the sound runs on. Owned by the playback session, which takes the engines
// over when that recording starts; at most one recording waits at a time. UI
// thread only.
#include "capturepairing.h"
#include "captureclock.h"
#include "enginefactory.h"

#include <QString>

#include <memory>
#include <vector>

class CDXGraph;

class PreparedEngine {
public:
    explicit PreparedEngine(EngineFactory factory = {});
    ~PreparedEngine();
    PreparedEngine(const PreparedEngine&) = delete;
    PreparedEngine& operator=(const PreparedEngine&) = delete;

    // Begins opening the capture (channels[0] leads, files as full paths;
    // offsets its cameras' start offsets, one each) at the playback rate, the lead's sound at volumeHundredthsDb, each camera
    // to wait paused on its first frame, unless that capture is the one
    // waiting already or the one that failed to open last time (a damaged
    // file is tried once, not on every tick). Any other waiting capture goes.
    // Returns at once: the files preroll meanwhile (IsReady). With `follow`
    // (the playing cameras, as many as the capture's) each camera is to draw
    // into the picture of the one in its place (Arm). A camera other than the
    // lead that does not open is left out.
    void Prepare(const std::vector<CaptureChannel>& channels, const std::vector<ChannelOffset>& offsets,
                 double rate = 1.0, long volumeHundredthsDb = 0, const std::vector<CDXGraph*>& follow = {});
    // The waiting lead when it was opened for path (waiting for its preroll
    // to end); null otherwise, and a capture waiting for another path is
    // given back. The other cameras'
    // engines go to otherCameras (in the capture's order, a null for one that
    // did not open) when it is given.
    std::unique_ptr<CDXGraph> Take(const QString& path,
                                   std::vector<std::unique_ptr<CDXGraph>>* otherCameras = nullptr);
    // Gives the waiting engines back and forgets a failed path.
    void Discard();

    // Starts the waiting capture the moment the playing one ends: each camera
    // runs on the lead's clock (playing[0], running, whose stream ends at
    // leadEndSeconds), the next lead's first frame due at that end and the
    // others at their start offsets after it, each drawing into the picture
    // it was prepared to follow. Never waits: false, and nothing armed, while
    // a camera still prerolls (ask again), when nothing waits, the lead does
    // not run, or the capture was not prepared to follow these cameras (one
    // with other cameras starts afresh).
    bool Arm(const std::vector<CDXGraph*>& playing, double leadEndSeconds);
    // Calls a start off: the engines are paused back on their first frames
    // (a seek, pause or change of speed of the playing recording before its
    // end); Arm may start them again.
    void Disarm();
    bool IsArmed() const { return m_armed; }
    // Every waiting engine to a new playback rate (disarmed first).
    void SetPlaybackRate(double rate);
    void SetAudioVolume(long hundredthsDb);

    // The path asked for last (opened or failed); empty when nothing waits.
    QString Path() const { return m_path; }
    // Every camera has prerolled (the lead, at least, opened).
    bool IsReady() const;
    const CDXGraph* Engine() const { return m_engine.get(); }
    // The cameras of the waiting capture, as asked for.
    const std::vector<CaptureChannel>& Channels() const { return m_channels; }

private:
    // Where camera i starts in its own file when its capture starts: 0, or
    // after its beginning for one that began before the lead.
    double startSeconds(std::size_t camera) const;
    CDXGraph* camera(std::size_t i) const;
    // Waits at most timeoutMs for the cameras still prerolling; a lead that
    // does not open leaves nothing waiting, another camera is left out.
    bool finishOpening(int timeoutMs) const;

    // Mutable: whether they have prerolled is asked of a waiting capture.
    mutable std::unique_ptr<CDXGraph> m_engine;
    mutable std::vector<std::unique_ptr<CDXGraph>> m_otherCameras;
    mutable bool m_opened = false;  // every camera has prerolled
    bool m_following = false;       // each camera shares a playing one's picture
    std::vector<CaptureChannel> m_channels;
    std::vector<ChannelOffset> m_offsets;
    QString m_path;
    bool m_armed = false;
    EngineFactory m_factory;
};
