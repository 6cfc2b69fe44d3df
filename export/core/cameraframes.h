#pragma once
// Another camera of a capture, decoded alongside the front for the phone copy: asked for the
// moments of the front's frames in order, it gives the frame it shows at each (the last one at
// or before it) and whether it has begun or ended. A camera that cannot be read is black with
// its name throughout: the front's copy never depends on another camera. Caller's thread;
// GStreamer stays inside the implementation file.

#include "channelpainting.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <string>

class CameraFrames {
public:
    // Decodes recording from `from` to `to`, seconds of its own time line (negative: before it
    // begins). cancelled is asked while a frame is awaited.
    CameraFrames(const std::string& recording, double from, double to, std::function<bool()> cancelled);
    ~CameraFrames();
    CameraFrames(const CameraFrames&) = delete;
    CameraFrames& operator=(const CameraFrames&) = delete;

    // Its picture size, known once it is open; empty for a camera without a picture in the span.
    QSize PictureSize() const { return m_size; }

    // The frame at seconds of its own time line (moments asked in increasing order), and its
    // state there. frame is null while it waits.
    struct Shown {
        const QImage* frame = nullptr;
        ChannelState state = ChannelState::Waiting;
        double seconds = 0;  // the frame's own time
    };
    Shown At(double seconds);

private:
    struct Pipeline;
    bool pullNext();

    std::unique_ptr<Pipeline> m_pipeline;
    std::function<bool()> m_cancelled;
    QSize m_size;
    QImage m_current, m_next;
    double m_currentAt = 0, m_nextAt = 0;
    bool m_hasCurrent = false, m_hasNext = false;
    double m_interval = 0.04;  // between its frames, for when its last one ends
};
