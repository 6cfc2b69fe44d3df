#pragma once
// What the playing capture shows, for the window and the picture tools: the
// frame on screen (every camera composed as laid out), each camera's frame, the
// pictures held still, the cameras' layout and mirror, full screen, the
// cameras' surfaces and what a still of one is taken from. It reaches the
// engines of the capture player so that its callers never do. Owned by the
// playback session; UI thread only.
#include "capturepairing.h"
#include "channellayout.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class CapturePlayer;
class QWidget;

class CapturePictures {
public:
    explicit CapturePictures(CapturePlayer& capture) : m_capture(capture) {}

    // What the video area shows: the lead's frame, or every camera's
    // composed as laid out; false without one.
    bool GrabFrame(QImage& frame) const;
    // Each camera's frame at its own size with its role's word ("front",
    // "rear") for file names; the lead alone as the front.
    std::vector<std::pair<QString, QImage>> CameraFrames() const;
    // Holds the picture still for a snapshot or the cameras' frames: every
    // camera paused (with several cameras only, unless always); true when
    // they ran, for ResumeAfterStill.
    bool HoldStill(bool always = false);
    void ResumeAfterStill(bool wasRunning);

    // V and H: the cameras' next layout, the rear camera mirrored or not
    // (both remembered); the note for the picture, or empty.
    QString CycleLayout();
    QString ToggleMirror();
    // The lead's frame size; empty without one.
    QSize VideoSize() const;
    // Whether the picture shows several cameras.
    bool ShowsSeveralCameras() const;
    // The cameras' layout on screen and the role of its large camera;
    // nothing while one camera shows.
    struct Shown {
        ChannelLayout layout;
        ChannelRole largeRole = ChannelRole::Front;
    };
    std::optional<Shown> ShownLayout() const;

    void SetFullScreen(bool on);
    // The widget the picture is on while full screen: the lead's surface, or
    // the deck of the cameras; null without one.
    QWidget* FullScreenPicture() const;
    // A click on the video area (not a drag): an inset camera becomes the
    // large one. True when it did.
    bool ClickOnPicture(QPointF areaPoint, QSize areaSize);

    // The surfaces the cameras draw into, the lead's first.
    std::vector<QWidget*> Surfaces() const;
    // What the picture on surface shows now: its camera's file (a full
    // path), the moment in it and the frame's size; nothing when no camera
    // draws there or it cannot tell.
    struct Source {
        QString file;
        double seconds = 0.0;
        QSize size;
    };
    std::optional<Source> SourceOn(const QWidget* surface) const;

private:
    CapturePlayer& m_capture;
};
