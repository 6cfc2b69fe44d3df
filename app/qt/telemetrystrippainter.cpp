/*
 * Paints three accelerometer curves at fixed baselines onto a caller's image, over whatever the
 * image already holds, then a dotted cursor and three numeric readouts. The two Paint overloads
 * differ only in where the values come from. One reads a TelemetryTrack's arrays through
 * SampleIndex; the other reads a TimedTrack's samples chosen per slider position by an index list
 * the caller supplies. Both check their input before a QPainter is opened, so a −1 return leaves
 * the image untouched, and both finish in PaintCursorAndReadouts with the values under the cursor.
 * PaintNote writes a centred line in place of the curves.
 */
#include "telemetrystrippainter.h"

#include "telemetrystrip.h"
#include "telemetrytrack.h"
#include "timedtrack.h"

#include <QPainter>
#include <QPoint>
#include <array>

namespace {
constexpr int kXBaseline = 50;
constexpr int kYBaseline = 60;
constexpr int kZBaseline = 65;
constexpr int kCursorTop = 30;
constexpr int kPositions = 1000;

// valueAt(k): the curve's value at position k.
template <typename ValueAt>
void DrawCurve(QPainter& painter, const QPen& pen, ValueAt valueAt, int width, int baseline)
{
    // Point k joins segment k − 1 to k; one polyline of 1001 points.
    static thread_local std::array<QPoint, kPositions + 1> points;
    // The point buffer is a per-thread static reused on each call, so drawing a curve allocates
    // nothing. Each slider position 0..1000 gives one point.
    for (int k = 0; k <= kPositions; ++k) {
        const int x = StripX(k, width);
        const int y = CurveY(baseline, valueAt(k));
        points[k] = QPoint(x, y);
    }
    painter.setPen(pen);
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}

void DrawCurve(QPainter& painter, const QPen& pen, const double* values, int sampleCount, int width, int baseline)
{
    // Position k reads values[SampleIndex(k, sampleCount)], so each of the three arrays must hold
    // sampleCount values.
    DrawCurve(painter, pen, [&](int k) { return values[SampleIndex(k, sampleCount)]; }, width, baseline);
}

const QColor kXColour(255, 255, 255);
const QColor kYColour(0, 255, 0);
const QColor kZColour(255, 0, 0);
// A note is quieter than the curves it stands in for.
const QColor kNoteColour(138, 150, 163);
}  // namespace

TelemetryStripPainter::TelemetryStripPainter()
    : m_xPen(kXColour, 1, Qt::SolidLine),
      m_yPen(kYColour, 1, Qt::SolidLine),
      m_zPen(kZColour, 1, Qt::SolidLine),
      m_cursorPen(QColor(160, 32, 240), 2, Qt::DotLine)
{
}

int TelemetryStripPainter::Paint(QImage& surface, const TelemetryTrack& track, int position, const QFont& font) const
{
    const int n = track.sampleCount;
    // Returns before the QPainter exists, so a short track, or one without telemetry, leaves the
    // surface as it was.
    if (!HasDrawableTrack(n) || !track.holdsTelemetry)
        return -1;
    const int w = surface.width();
    const int h = surface.height();

    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing, false);

    DrawCurve(painter, m_xPen, track.accelX, n, w, kXBaseline);
    DrawCurve(painter, m_yPen, track.accelY, n, w, kYBaseline);
    DrawCurve(painter, m_zPen, track.accelZ, n, w, kZBaseline);

    // The cursor's sample uses the same mapping as the curves and is also the return value.
    const int b = SampleIndex(position, n);
    PaintCursorAndReadouts(painter, w, h, position, {track.accelX[b], track.accelY[b], track.accelZ[b]}, font);
    return b;
}

void TelemetryStripPainter::PaintCursorAndReadouts(QPainter& painter, int w, int h, int position,
                                                   const std::array<double, 3>& values, const QFont& font) const
{
    const int cursorX = CursorX(position, w);
    painter.setPen(m_cursorPen);
    painter.drawLine(cursorX, kCursorTop, cursorX, h);

    painter.setFont(font);
    // Opaque black behind the readouts keeps the curves from showing through the text.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    const auto readout = [&](int x, const QColor& colour, const char* format, double value) {
        painter.setPen(colour);
        const QString text = QString::asprintf(format, value);
        painter.drawText(QRect(x, 0, w - x, h), Qt::AlignLeft | Qt::AlignTop, text);
    };
    // Each readout is clipped at the right edge; with w = 640 they start at x 30, 320 and 560.
    readout(30, kXColour, "X : %.2f", values[0]);
    readout(w / 2, kYColour, "Y : %.2f", values[1]);
    readout(w - 80, kZColour, "Z : %.2f", values[2]);
}

int TelemetryStripPainter::Paint(QImage& surface, const TimedTrack& track, const std::vector<int>& samples,
                                 int position, const QFont& font) const
{
    const auto& all = track.samples();
    // Every index and the position are checked before any drawing, so the at lambda below never
    // reads outside samples or the track's sample list.
    if (samples.size() != kPositions + 1u || position < 0 || position > kPositions)
        return -1;
    for (const int i : samples) {
        if (i < 0 || i >= static_cast<int>(all.size()))
            return -1;
    }
    const int w = surface.width();
    const int h = surface.height();
    const auto at = [&](int k) -> const TimedSample& { return all[static_cast<std::size_t>(samples[k])]; };

    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawCurve(painter, m_xPen, [&](int k) { return at(k).accelX; }, w, kXBaseline);
    DrawCurve(painter, m_yPen, [&](int k) { return at(k).accelY; }, w, kYBaseline);
    DrawCurve(painter, m_zPen, [&](int k) { return at(k).accelZ; }, w, kZBaseline);

    const TimedSample& b = at(position);
    PaintCursorAndReadouts(painter, w, h, position, {b.accelX, b.accelY, b.accelZ}, font);
    // Returns the track's sample index, not the slider position.
    return samples[position];
}

void TelemetryStripPainter::PaintNote(QImage& surface, const QString& text, const QFont& font) const
{
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont plain = font;
    // The note is never italic, whatever font the caller passes.
    plain.setItalic(false);
    painter.setFont(plain);
    painter.setPen(kNoteColour);
    painter.drawText(QRect(0, 0, surface.width(), surface.height()), Qt::AlignCenter | Qt::TextSingleLine, text);
}
