#pragma once
// A span of a recording's picture, decoded frame by frame in order, for the blur's scan: the
// frames from the first at or after `from` to the last before `to` of the stream's time. Sought
// and timed as the phone copy seeks and times (a second early, frames before the span dropped by
// their stream times), so both see the same frames at the same times. Frames taller than
// maxHeight come scaled down to it by the decoder's own pipeline (before any colour conversion,
// which then costs a quarter); 0 keeps them as they are. Given a part instead, each frame is only
// that part of the picture, the only pixels converted to RGB (the still needs a small box of a
// large picture). Caller's thread; GStreamer stays inside the implementation file.

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <string>

class SpanFrames {
public:
    SpanFrames(const std::string& recording, double from, double to, std::function<bool()> cancelled,
               int maxHeight = 0);
    // Frames of `part` of the picture (in its pixels), cut to the picture, its corners moved
    // outward to even pixels so the colour planes cut cleanly; Part() says where it lies.
    SpanFrames(const std::string& recording, double from, double to, std::function<bool()> cancelled, QRect part);
    ~SpanFrames();
    SpanFrames(const SpanFrames&) = delete;
    SpanFrames& operator=(const SpanFrames&) = delete;

    // False when the recording has no picture that decodes; Error() says why.
    bool Opened() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }

    // The next frame (RGB888, scaled as asked) and its time; false at the span's end, on a decoding
    // error (Error() then says it) or when cancelled. seconds is the buffer's time; streamSeconds,
    // when asked, the recording's own time the player shows the frame at (behind an MP4 edit
    // list, as B-frames bring, the two differ by the list's delay).
    bool Next(QImage* frame, double* seconds, double* streamSeconds = nullptr);
    // The recording's picture size before scaling; known once Next() has given a frame.
    QSize SourceSize() const { return m_sourceSize; }
    // Where the frames lie in the picture when a part was asked; known once Next() has given a
    // frame, and empty when the part lies outside the picture (Next() then gives none).
    QRect Part() const { return m_part; }

private:
    struct Pipeline;
    void open(const std::string& recording, const std::string& caps);
    bool convertPart(void* sample, QImage* frame);
    std::unique_ptr<Pipeline> m_pipeline;
    std::function<bool()> m_cancelled;
    double m_from = 0, m_to = 0;
    QSize m_sourceSize;
    bool m_partAsked = false;
    QRect m_part;  // as asked, then as cut once the picture's size is known
    std::string m_error;
};
