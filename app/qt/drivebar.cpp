/*
 * Paints the drive strip: the segment band, event ticks, pin diamonds, clip brackets and the
 * position line, each placed by PixelOf, which maps drive seconds onto the widget's width with the
 * total taken from the last segment's end. Setters store their data and schedule a repaint, while
 * SetPosition repaints only the columns around the old and new line. A left press starts a drag
 * during which the mouse, not SetPosition, moves the line. The release ends the drag and emits
 * seekRequested.
 */
#include "drivebar.h"

#include "drivebarscale.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// The skin's colours: a dark slate for the recordings, a steel blue for the
// playing one, the slider's amber for events and its accent cyan for the clip.
const QColor kSegment(0x3a, 0x4a, 0x5c);
const QColor kPlayingSegment(0x3f, 0x86, 0xc4);
const QColor kEvent(0xff, 0xb0, 0x20);
const QColor kClip(0x34, 0xcd, 0xf2);
const QColor kPin(0x5f, 0xe3, 0xa1);
const QColor kPosition(0xf2, 0xf5, 0xf8);
const QColor kRim(0, 0, 0, 170);
// The segments' band: a few pixels in the bar's middle; marks take its height.
constexpr int kBandHeight = 4;
constexpr int kSegmentGap = 2;
}  // namespace

DriveBar::DriveBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("driveBar"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void DriveBar::SetDrive(std::vector<Segment> segments, int playing)
{
    m_segments = std::move(segments);
    m_playing = playing;
    update();
}

void DriveBar::SetEvents(std::vector<double> driveSeconds)
{
    m_events = std::move(driveSeconds);
    update();
}

void DriveBar::SetPins(std::vector<double> driveSeconds)
{
    m_pins = std::move(driveSeconds);
    update();
}

void DriveBar::SetClipMarks(std::optional<double> inSeconds, std::optional<double> outSeconds)
{
    m_in = inSeconds;
    m_out = outSeconds;
    update();
}

void DriveBar::SetPosition(double driveSeconds)
{
    // While dragging, the mouse owns m_position, so positions from playback are dropped; an
    // unchanged value skips the pixel work.
    if (m_dragging || driveSeconds == m_position)
        return;
    // Only the pixels that change are painted again.
    const int before = PixelOf(m_position);
    m_position = driveSeconds;
    const int after = PixelOf(m_position);
    if (before != after) {
        // Each 5-pixel rect spans x-2..x+2, covering the 3-pixel rim around the 1-pixel line at
        // both the old and the new place.
        update(QRect(before - 2, 0, 5, height()));
        update(QRect(after - 2, 0, 5, height()));
    }
}

double DriveBar::TotalSeconds() const
{
    // Segments are taken to be in order, so the drive's length is the last one's end; it is 0 with
    // no segments.
    return m_segments.empty() ? 0.0 : m_segments.back().startSeconds + m_segments.back().durationSeconds;
}

int DriveBar::PixelOf(double driveSeconds) const
{
    return DriveBarPixel(driveSeconds, TotalSeconds(), width());
}

double DriveBar::secondsAt(int x) const
{
    return DriveBarSeconds(x, TotalSeconds(), width());
}

void DriveBar::paintEvent(QPaintEvent*)
{
    // The negated comparison also stops on a NaN total, not only on zero or a negative one, since
    // no pixel could be placed.
    if (m_segments.empty() || !(TotalSeconds() > 0.0))
        return;
    QPainter painter(this);
    const int top = (height() - kBandHeight) / 2;
    for (int i = 0; i < int(m_segments.size()); ++i) {
        const Segment& segment = m_segments[std::size_t(i)];
        const int left = PixelOf(segment.startSeconds);
        const int right = PixelOf(segment.startSeconds + segment.durationSeconds);
        // A gap marks where one recording hands over to the next.
        const int end = i + 1 < int(m_segments.size()) ? right - kSegmentGap : right;
        // A segment narrower than the gap would get a negative width, so it is skipped.
        if (end < left)
            continue;
        painter.fillRect(QRect(left, top, end - left + 1, kBandHeight), i == m_playing ? kPlayingSegment : kSegment);
    }
    for (double seconds : m_events) {
        const int x = PixelOf(seconds);
        painter.fillRect(QRect(x - 1, 1, 3, height() - 2), kRim);
        painter.fillRect(QRect(x, 2, 1, height() - 4), kEvent);
    }
    // The user's marks: diamonds the bar's height, on a dark rim.
    painter.setPen(QPen(kRim, 1));
    painter.setBrush(kPin);
    // Half is at least 2 so diamonds stay visible on a short bar; at height 20, half is 9 and a
    // diamond spans rows 1..19.
    const int half = std::max(2, height() / 2 - 1);
    const int middle = height() / 2;
    for (double seconds : m_pins) {
        const int x = PixelOf(seconds);
        const QPoint diamond[4] = {QPoint(x, middle - half), QPoint(x + half, middle), QPoint(x, middle + half),
                                   QPoint(x - half, middle)};
        painter.drawPolygon(diamond, 4);
    }
    painter.setPen(Qt::NoPen);
    // The clip's brackets, their feet pointing into the span.
    const auto bracket = [&](double seconds, int direction) {
        const int x = PixelOf(seconds);
        const int foot = 3;
        // An in mark (direction +1) puts its bar at x..x+1 with feet x..x+2; an out mark puts its
        // bar at x-1..x with feet x-2..x.
        const int left = direction > 0 ? x : x - foot + 1;
        painter.fillRect(QRect(direction > 0 ? x : x - 1, 0, 2, height()), kClip);
        painter.fillRect(QRect(left, 0, foot, 1), kClip);
        painter.fillRect(QRect(left, height() - 1, foot, 1), kClip);
    };
    if (m_in)
        bracket(*m_in, +1);
    if (m_out)
        bracket(*m_out, -1);
    // Drawn last so the position line stays on top of every mark.
    const int x = PixelOf(m_position);
    painter.fillRect(QRect(x - 1, 0, 3, height()), kRim);
    painter.fillRect(QRect(x, 0, 1, height()), kPosition);
}

void DriveBar::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, or an empty drive, go to QWidget and start no drag.
    if (event->button() != Qt::LeftButton || m_segments.empty())
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    // The line jumps to the press point at once; the seek waits for the release.
    m_position = secondsAt(int(event->position().x()));
    update();
}

void DriveBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    m_position = secondsAt(int(event->position().x()));
    update();
}

void DriveBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    m_position = secondsAt(int(event->position().x()));
    update();
    // Only the release emits, with the seconds under the release point rather than the press
    // point.
    emit seekRequested(m_position);
}
