#pragma once
// A span of a recording's picture, decoded frame by frame in order, for the blur's scan: the
// frames from the first at or after `from` to the last before `to`, each with its own time. Sought
// as the phone copy seeks (a second early, frames before the span dropped by their times), so both
// see the same frames at the same times. Caller's thread; GStreamer stays inside the
// implementation file.

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <string>

class SpanFrames {
public:
    SpanFrames(const std::string& recording, double from, double to, std::function<bool()> cancelled);
    ~SpanFrames();
    SpanFrames(const SpanFrames&) = delete;
    SpanFrames& operator=(const SpanFrames&) = delete;

    // False when the recording has no picture that decodes; Error() says why.
    bool Opened() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }

    // The next frame (RGBX8888) and its time; false at the span's end, on a decoding error
    // (Error() then says it) or when cancelled.
    bool Next(QImage* frame, double* seconds);

private:
    struct Pipeline;
    std::unique_ptr<Pipeline> m_pipeline;
    std::function<bool()> m_cancelled;
    double m_from = 0, m_to = 0;
    std::string m_error;
};
