#pragma once
// The cameras of the playing row on one clock: the front's engine leads, and
// every other camera's engine shows the frame of the lead's moment, shifted
// by the camera's start offset. Before a camera begins its picture is black
// with its name, after it ends its last frame stays dimmed. Holds, besides
// the offsets, the deck that lays the cameras out in the video area (the
// layout, the mirrored rear) and composes what it shows. Owned by the
// playback session, which owns the engines; UI thread only.
#include "capturepairing.h"
#include "captureclock.h"
#include "channellayout.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <vector>

class CDXGraph;
class ChannelDeck;
class QWidget;

class ChannelGroup : public QObject {
    Q_OBJECT
public:
    explicit ChannelGroup(QObject* parent = nullptr);
    ~ChannelGroup() override;

    // The cameras of a starting row: engines[0] is the lead, each engine has
    // its file rendered, channels and offsets are in the same order. With a
    // display each camera draws into its pane of a deck laid over it; without
    // one nothing is shown. Nothing runs yet.
    void Begin(const std::vector<CaptureChannel>& channels, const std::vector<ChannelOffset>& offsets,
               const std::vector<CDXGraph*>& engines, QWidget* display);
    // The engines are going: the deck is hidden, nothing refers to them.
    void End();
    // The next capture of a drive carries on in the same places: its engines
    // (as many, in the same order, each drawing into the surface of the one
    // it follows) replace the ended ones, the deck and its layout stay.
    void HandOver(const std::vector<CaptureChannel>& channels, const std::vector<ChannelOffset>& offsets,
                  const std::vector<CDXGraph*>& engines);
    // Whether the row has more than one camera.
    bool IsActive() const { return m_engines.size() > 1; }
    int Count() const { return int(m_engines.size()); }
    double OffsetSeconds(int channel) const;

    // The other cameras to the moment of the lead's frame (the lead paused
    // and settled first), then, with run, all running in step.
    void Align(bool run);
    // Runs the lead and the others in step from where they stand.
    void RunInStep();
    void PauseAll();
    // While the slider is dragged: the others follow the lead's target to
    // their key frames, paused, without waiting; Align lands them exactly.
    void FollowKeyFrames(double leadTargetSeconds);
    // Black, showing or dimmed, from the lead's position; called on every
    // display tick, and at the moment a camera begins or ends while running.
    void UpdateStates();

    // V: the next layout (remembered); the layout's name for a note.
    QString CycleLayout();
    // A click at a point of the video area: an inset becomes the large one.
    // False when the point holds no inset.
    bool ClickAt(QPointF areaPoint, QSize areaSize);
    // H: the rear camera mirrored or as recorded (remembered); the note, or
    // empty without a rear camera.
    QString ToggleMirror();
    bool IsMirrored() const { return m_mirrorRear; }
    // The layout on screen (the phone copy's too).
    ChannelLayout Layout() const { return m_layout; }
    // The cameras in their places (0 the lead).
    const std::vector<CaptureChannel>& Cameras() const { return m_channels; }

    void SetFullScreen(bool on);
    // The deck while it shows the cameras; null otherwise.
    ChannelDeck* Deck() const;
    // What the video area shows, composed at the lead's native width (at
    // least the area's), in the area's proportions; null without a frame.
    QImage Composed() const;
    // Each camera's frame at its native size (mirrored as shown), with the
    // word for its role ("front", "rear") for file names; a camera without a
    // frame is left out.
    struct NamedFrame {
        QString word;
        QImage frame;
    };
    std::vector<NamedFrame> NativeFrames() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redrawPausedStills();
    // asShown: each as its picture shows it (an enlarged part).
    std::vector<QImage> currentFrames(bool mirrored, bool asShown = false) const;
    // Takes the capture's engines, cameras, start offsets and durations.
    void adopt(const std::vector<CaptureChannel>& channels, const std::vector<ChannelOffset>& offsets,
               const std::vector<CDXGraph*>& engines);
    void applyMirror();
    // Written per number of cameras, the large camera with it.
    void rememberLayout() const;
    void armStateTimer(double leadSeconds, bool running);

    std::vector<CDXGraph*> m_engines;   // [0] leads; owned by the session
    std::vector<CaptureChannel> m_channels;
    std::vector<double> m_offsets;       // seconds after the lead's start
    std::vector<double> m_durations;     // seconds, 0 when unknown
    QPointer<ChannelDeck> m_deck;        // child of the display it was made for
    QTimer m_stateTimer;                 // the next camera to begin or end
    bool m_mirrorRear = false;
    bool m_redrawQueued = false;
    ChannelLayout m_layout;
};
