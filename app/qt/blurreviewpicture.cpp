/*
 * Draws one frame of the span with its privacy boxes and turns mouse input into choices and new
 * boxes. SetFrame, SetChosen and SetBlurred store state and repaint; paintEvent either outlines
 * the boxes or shows them blurred. Boxes and drags are kept in picture pixels, and shownArea,
 * ToWidget and ToPicture convert between those and the letterboxed area on the widget. A press
 * starts a drag; the release emits boxClicked or boxDrawn, depending on how far the pointer moved
 * on screen.
 */
#include "blurreviewpicture.h"

#include "privacyblur.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
const QColor kFaceColour(0x34, 0xcd, 0xf2);
const QColor kPlateColour(0xff, 0xb0, 0x2e);
const QColor kBackground(0x10, 0x12, 0x15);
// A drag shorter than this (widget pixels) is a click.
constexpr double kSmallestDrag = 6;
}  // namespace

BlurReviewPicture::BlurReviewPicture(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(480, 270);
    // Without tracking, move events arrive only while a button is held, which is the only time a
    // drag is live.
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
    // paintEvent fills the whole widget with the background before anything else, so Qt need not
    // clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BlurReviewPicture::SetFrame(const QImage& frame, QSize pictureSize, std::vector<PrivacyBox> boxes)
{
    m_frame = frame;
    m_pictureSize = pictureSize;
    m_boxes = std::move(boxes);
    update();
}

void BlurReviewPicture::SetChosen(int track)
{
    m_chosen = track;
    update();
}

void BlurReviewPicture::SetBlurred(bool blurred)
{
    m_blurred = blurred;
    update();
}

QRectF BlurReviewPicture::shownArea() const
{
    // With no picture size the whole widget is used, and ToWidget and ToPicture pass points
    // through unchanged.
    if (m_pictureSize.isEmpty())
        return rect();
    // Letterboxed fit: a 1920×1080 picture in a 600×400 widget becomes 600×337.5, centred with its
    // top at 31.25.
    const QSizeF fitted = QSizeF(m_pictureSize).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QPointF BlurReviewPicture::ToWidget(QPointF picture) const
{
    const QRectF area = shownArea();
    if (m_pictureSize.isEmpty())
        return picture;
    return area.topLeft() + QPointF(picture.x() * area.width() / m_pictureSize.width(),
                                    picture.y() * area.height() / m_pictureSize.height());
}

QPointF BlurReviewPicture::ToPicture(QPointF widget) const
{
    const QRectF area = shownArea();
    if (m_pictureSize.isEmpty() || area.isEmpty())
        return widget;
    const QPointF p = widget - area.topLeft();
    // Points outside the shown area are clamped to the picture's edges. In the example above,
    // widget (300, 10) maps to picture (960, 0), so a drag that leaves the frame stops at its
    // border.
    return QPointF(std::clamp(p.x() * m_pictureSize.width() / area.width(), 0.0, double(m_pictureSize.width())),
                   std::clamp(p.y() * m_pictureSize.height() / area.height(), 0.0, double(m_pictureSize.height())));
}

int BlurReviewPicture::trackAt(QPointF picture) const
{
    int found = 0;
    double smallest = 0;
    for (const PrivacyBox& box : m_boxes) {
        const double area = box.rect.width() * box.rect.height();
        // When boxes overlap, the smallest one holding the point wins, so a small box inside a
        // larger one can still be picked. A point in no box yields 0.
        if (box.rect.contains(picture) && (found == 0 || area < smallest)) {
            found = box.track;
            smallest = area;
        }
    }
    return found;
}

void BlurReviewPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (m_frame.isNull())
        return;
    const QRectF area = shownArea();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_blurred) {
        // As the copy will be: the boxes blurred on the frame, at the frame's own size.
        QImage blurred = m_frame.convertToFormat(QImage::Format_RGB32);
        // Boxes are in picture pixels but the frame is at the working size. With a 640-wide frame
        // of a 1920-wide picture, k is 1/3 and a box at x 960 lands at 320. The width's ratio
        // scales both axes. The max keeps an empty picture size from dividing by zero.
        const double k = double(m_frame.width()) / std::max(1, m_pictureSize.width());
        std::vector<PrivacyBox> scaled = m_boxes;
        for (PrivacyBox& box : scaled)
            box.rect = QRectF(box.rect.x() * k, box.rect.y() * k, box.rect.width() * k, box.rect.height() * k);
        // Only the converted copy is blurred, so m_frame stays intact for switching back to the
        // outlined view.
        BlurPrivacyBoxes(blurred, scaled);
        painter.drawImage(area, blurred);
        // No outlines and no drag rectangle are drawn here, so the view matches the copy.
        return;
    }
    painter.drawImage(area, m_frame);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PrivacyBox& box : m_boxes) {
        const QRectF shown(ToWidget(box.rect.topLeft()), ToWidget(box.rect.bottomRight()));
        // Every box of the chosen track, not just one, gets the thicker pen and the light fill.
        QPen pen(box.kind == PrivacyKind::Face ? kFaceColour : kPlateColour, box.track == m_chosen ? 3.0 : 1.6);
        if (box.drawn)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(box.track == m_chosen ? QColor(255, 255, 255, 40) : QColor(Qt::transparent));
        painter.drawRect(shown);
    }
    if (m_dragFrom) {
        painter.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
        painter.setBrush(QColor(255, 255, 255, 30));
        // Normalised so that a drag up or to the left still draws a positive rectangle.
        painter.drawRect(QRectF(ToWidget(*m_dragFrom), ToWidget(m_dragTo)).normalized());
    }
}

void BlurReviewPicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_frame.isNull())
        return;
    // The drag is stored in picture pixels, so it lines up with the boxes even if the widget is
    // resized meanwhile.
    m_dragFrom = ToPicture(event->position());
    m_dragTo = *m_dragFrom;
}

void BlurReviewPicture::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragFrom)
        return;
    m_dragTo = ToPicture(event->position());
    update();
}

void BlurReviewPicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragFrom || event->button() != Qt::LeftButton)
        return;
    const QPointF from = *m_dragFrom;
    m_dragFrom.reset();
    m_dragTo = ToPicture(event->position());
    // The click threshold is measured on the widget, so it is 6 screen pixels at any scale. With a
    // 1920-wide picture shown 600 wide, a 10-picture-pixel move is about 3.1 widget pixels and
    // counts as a click.
    const QPointF movedOnWidget = ToWidget(m_dragTo) - ToWidget(from);
    update();
    if (std::max(std::abs(movedOnWidget.x()), std::abs(movedOnWidget.y())) < kSmallestDrag) {
        // A click on empty picture emits 0, which lets the receiver clear the choice.
        emit boxClicked(trackAt(from));
        return;
    }
    emit boxDrawn(QRectF(from, m_dragTo).normalized());
}
