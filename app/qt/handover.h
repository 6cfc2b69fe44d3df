#pragma once
// The hand-over of a continuous drive from the playing capture to the next:
// the next capture's engines opened ahead (PreparedEngine), armed to start on
// the lead's clock at its end, taken over there, and the ended engines kept a
// moment longer before they stop. One state at a time and one policy value
// instead of a handful of flags. Serving the session's drive and capture, it
// decides when the next capture opens and arms, whether it still is next, and
// takes it over. Owned by the playback session, which keeps the order of a
// tick; UI thread only.
//
//   Idle ──Prepare──▶ Opening ──preroll──▶ Ready ──Arm──▶ Armed
//                        │                   ▲              │ Disarm (seek, pause, speed)
//                        ▼                   └──────────────┘
//                      Failed (the next file vanished or does not open)
//   Ready/Armed ──Take──▶ Handing ──engines given──▶ Idle
#include "continuousplay.h"
#include "driveplayback.h"
#include "preparedengine.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class CapturePlayer;
class CDXGraph;

class HandOver : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Opening, Ready, Armed, Handing, Failed };
    struct Policy {
        // How long before the playing recording's end, in seconds of the
        // wall clock, the next one is opened.
        double openAheadSeconds = ContinuousPlay::kLeadSeconds;
        // How long taking over a capture that still prerolls may wait for it.
        int settleMs = 3000;
        // How long the ended engines outlive the boundary: the next one's
        // first frames are due meanwhile.
        int retireMs = 400;
    };

    explicit HandOver(QObject* parent = nullptr);
    // Engines come from factory (a plain engine when it is empty).
    explicit HandOver(Policy policy, EngineFactory factory = {}, QObject* parent = nullptr);
    ~HandOver() override;

    // Opening turns Ready or Failed as the preroll ends (asked without waiting).
    State CurrentState() const;
    const Policy& HandOverPolicy() const { return m_policy; }
    // The capture asked for last (waiting or failed); empty when Idle.
    QString Path() const { return m_prepared.Path(); }
    // Whether the capture of path was asked for and its lead did not open.
    bool HasFailed(const QString& path) const;
    const std::vector<CaptureChannel>& Channels() const { return m_prepared.Channels(); }
    // The capture asked for last, as the drive gave it (its row and offsets).
    const DrivePlayback::NextCapture& Next() const { return m_next; }
    const PreparedEngine& Prepared() const { return m_prepared; }

    // Opening: the next capture's engines, at the playback rate and volume;
    // with as many playing engines as it has cameras, each is to draw into
    // the picture of the one in its place. Nothing changes while the capture
    // asked for is the one waiting or the one that failed.
    void Prepare(const DrivePlayback::NextCapture& next, const std::vector<CDXGraph*>& playing, double rate,
                 long volumeHundredthsDb);
    // Armed: the waiting capture starts on the playing lead's clock at
    // leadEndSeconds. False while it prerolls or when it has other cameras.
    bool Arm(const std::vector<CDXGraph*>& playing, double leadEndSeconds);
    // Ready again: a start still ahead is called off.
    void Disarm();
    // Idle: every waiting engine given back, a failure forgotten.
    void Discard();
    // Handing, then Idle: the engines waiting for path, lead first (a null
    // for a camera that did not open); empty when none waits for it.
    std::vector<std::unique_ptr<CDXGraph>> Take(const QString& path);
    // The ended engines stop after the policy's retire time.
    void Retire(std::vector<std::unique_ptr<CDXGraph>> engines);
    void RetireNow();

    // What waits and what opens later plays at this rate and volume.
    void SetPlaybackRate(double rate);
    void SetAudioVolume(long hundredthsDb);

    // The steps of a continuous drive, on the session's drive, capture and
    // switch (which outlive the hand-over).
    void Serve(DrivePlayback& drive, CapturePlayer& capture, const ContinuousPlay& continuous);
    // A display tick while the capture plays at seconds of durationSeconds:
    // the next capture opened in time and armed once ready; what waits for a
    // row that is no longer next (a list loaded anew, the switch turned off)
    // is given back.
    void Follow(double seconds, double durationSeconds);
    // Before anything moves the playing capture: a start on the clock that
    // has begun is gone through with, one still ahead called off (a later
    // display tick arms it again).
    void Settle(double durationSeconds);
    // The next capture's engines take the cameras' places (handedOver);
    // false when nothing fits, and the caller starts it afresh.
    bool Complete();
    // A frame step from the last frame: the drive's next capture taken over
    // paused on its first frame; false when none fits.
    bool StepInto();
    // The playing lead's end completes an armed hand-over at once.
    void WatchLeadEnd();
    // Whether the drive goes on at the lead's end. A next capture that
    // cannot play is passed over (skipped); when nothing follows, what waits
    // is given back.
    bool Continues();
    // The ended capture's engines are gone: the playing row becomes the
    // list's current one, so that its Next opens the row after, and a next
    // capture that cannot play is passed over at once (skipped).
    void Advance();

signals:
    // The next capture plays on in the cameras' pictures; armed when it
    // started on the clock, else it waits paused on its first frame.
    void handedOver(const DrivePlayback::NextCapture& next);
    // A recording of the drive passed over: its file vanished or did not
    // open ahead, and no other camera of it plays.
    void skipped(const QString& path);

private:
    bool nextIsUnplayable() const;

    Policy m_policy;
    PreparedEngine m_prepared;
    DrivePlayback::NextCapture m_next;
    bool m_handing = false;
    std::vector<std::unique_ptr<CDXGraph>> m_retired;
    QTimer m_retireTimer;
    double m_rate = 1.0;
    long m_volumeHundredthsDb = 0;
    DrivePlayback* m_drive = nullptr;
    CapturePlayer* m_capture = nullptr;
    const ContinuousPlay* m_continuous = nullptr;
};
