#pragma once
// Paints the telemetry strip: the G-sensor curves of the whole recording, the
// dotted cursor at the playing position and the X/Y/Z readouts of the sample
// under it. The pens are made once; a paint allocates nothing per sample.
#include <QFont>
#include <QImage>
#include <QPen>

#include <array>
#include <vector>

class QPainter;
struct TelemetryTrack;
class TimedTrack;

class TelemetryStripPainter {
public:
    TelemetryStripPainter();

    // Draws curves, cursor and readouts for slider position `position`
    // (0..1000) over what the surface already holds. Returns the sample under
    // the cursor, or -1 when the track has fewer than two samples or holds no
    // telemetry (nothing is drawn then and no sample is read).
    int Paint(QImage& surface, const TelemetryTrack& track, int position, const QFont& font) const;
    // The same for a timed track: samples[k] is the track's sample whose
    // accelerometer values position k shows (TrackSamplesAtPositions), one
    // for each of the 1001 positions. Returns samples[position], or -1 when
    // samples does not cover the positions (nothing is drawn then).
    int Paint(QImage& surface, const TimedTrack& track, const std::vector<int>& samples, int position,
              const QFont& font) const;
    // A line of text in the middle of the strip, in place of the curves
    // (what the recording lacks).
    void PaintNote(QImage& surface, const QString& text, const QFont& font) const;

private:
    void PaintCursorAndReadouts(QPainter& painter, int w, int h, int position, const std::array<double, 3>& values,
                                const QFont& font) const;

    QPen m_xPen;
    QPen m_yPen;
    QPen m_zPen;
    QPen m_cursorPen;
};
