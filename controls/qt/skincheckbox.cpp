/*
 * Paints a check box in the skin's palette instead of the style's: a rounded box that fills with
 * the accent when ticked, an antialiased tick path over it, and the label to its right. Hover is
 * tracked through the enter and leave events and, like keyboard focus, turns an unticked enabled
 * box's edge to the accent. A disabled box keeps its tick but switches to the dim colours. The
 * size hints and the click area both cover the box and the label together.
 */
#include "skincheckbox.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// The skin's greys and its accent.
const QColor kText(0xd8, 0xdd, 0xe3);
const QColor kDimText(0x6a, 0x72, 0x7c);
const QColor kBoxFill(0x10, 0x12, 0x15);
const QColor kBoxEdge(0x6a, 0x72, 0x7c);
const QColor kDimBoxEdge(0x3a, 0x40, 0x49);
const QColor kAccent(0x34, 0xcd, 0xf2);
const QColor kDimAccent(0x2f, 0x5d, 0x69);
const QColor kTickOnAccent(0x10, 0x12, 0x15);
const QColor kDimTick(0xb8, 0xc4, 0xcc);
constexpr int kSpacing = 8;
}  // namespace

SkinCheckBox::SkinCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setAttribute(Qt::WA_Hover);
}

QSize SkinCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The width adds the 14-pixel box, the 8-pixel gap, the text's advance and 2 spare pixels,
    // matching the box's 1-pixel inset; for a 60-pixel label the width is 84. The height is at
    // least 16.
    return QSize(kBoxPixels + kSpacing + metrics.horizontalAdvance(text()) + 2,
                 std::max(kBoxPixels + 2, metrics.height() + 2));
}

QSize SkinCheckBox::minimumSizeHint() const
{
    // Returning the full preferred size keeps layouts from giving the label less than its whole
    // width.
    return sizeHint();
}

QRect SkinCheckBox::BoxRect() const
{
    // The box sits one pixel in from the left and is centred vertically by integer division: a
    // height of 20 gives top 3, and 17 gives top 1.
    return QRect(1, (height() - kBoxPixels) / 2, kBoxPixels, kBoxPixels);
}

void SkinCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool checked = isChecked();
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the antialiased edge does not
    // blur across two pixels.
    const QRectF box = QRectF(BoxRect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor edge = enabled ? (m_hovered || hasFocus() ? kAccent : kBoxEdge) : kDimBoxEdge;
    QColor fill = kBoxFill;
    if (checked) {
        fill = enabled ? kAccent : kDimAccent;
        edge = enabled ? kAccent : kDimAccent;
    }
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 2, 2);
    if (checked) {
        // A tick, drawn rather than an image, so it stays crisp at any scale.
        QPainterPath tick;
        // The tick's three points are fractions of the box, so it scales with kBoxPixels.
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        painter.setPen(QPen(enabled ? kTickOnAccent : kDimTick, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.setPen(enabled ? kText : kDimText);
    painter.setFont(font());
    const QRect label(BoxRect().right() + 1 + kSpacing, 0, width() - BoxRect().right() - kSpacing, height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
}

bool SkinCheckBox::hitButton(const QPoint& position) const
{
    // Accepting any point in the widget makes a click on the label toggle the box as well.
    return rect().contains(position);
}

void SkinCheckBox::enterEvent(QEnterEvent* event)
{
    // Repaints so the edge colour follows the hover state at once.
    m_hovered = true;
    update();
    QCheckBox::enterEvent(event);
}

void SkinCheckBox::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QCheckBox::leaveEvent(event);
}
