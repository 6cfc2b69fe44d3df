/*
 * Draws a zoom plate over the picture. showView stores the view and the block-pixel flag, sizes
 * the plate from the picture's proportions, and then either hides it or places it at the picture's
 * top-left corner. paintEvent draws the factor, the optional grid and a map with the visible part
 * outlined. mapRect reads the widget's height, so the geometry set in showView fixes the map that
 * paintEvent draws.
 */
#include "zoombadge.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kMargin = 8;
constexpr int kPadding = 5;
constexpr int kMapWidth = 72;
constexpr int kTextHeight = 16;
} // namespace

ZoomBadge::ZoomBadge(QWidget* surface)
    : QWidget(surface)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QFont badgeFont = font();
    badgeFont.setFamily(QStringLiteral("DejaVu Sans"));
    badgeFont.setPixelSize(12);
    badgeFont.setBold(true);
    setFont(badgeFont);
    hide();
}

void ZoomBadge::showView(const PictureView& view, QRect picture, bool pixels)
{
    m_view = view;
    m_pixels = pixels;
    // The map stays 72 px wide and keeps the picture's proportions. A 960x540 picture gives 41 px
    // and a plate of 82x67. An empty picture skips the division and gets 0, and the size test then
    // hides the plate.
    const int mapHeight = picture.isEmpty() ? 0 : int(std::lround(kMapWidth * double(picture.height()) / picture.width()));
    const QSize plate(kMapWidth + 2 * kPadding, mapHeight + kTextHeight + 2 * kPadding);
    // An inset of a few dozen pixels has no room for it; the factor still holds.
    if (!view.IsZoomed() || picture.width() < 3 * plate.width() || picture.height() < 2 * plate.height()) {
        hide();
        return;
    }
    setGeometry(QRect(picture.topLeft() + QPoint(kMargin, kMargin), plate));
    raise();
    QWidget::show();
    update();
}

QRectF ZoomBadge::mapRect() const
{
    // The height comes from the geometry set in showView, so after the padding and text row are
    // taken away it equals the mapHeight computed there.
    return QRectF(kPadding, kPadding + kTextHeight, kMapWidth, height() - 2 * kPadding - kTextHeight);
}

void ZoomBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // Insetting by half a pixel keeps the 1 px outline inside the widget instead of half clipped.
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(plate, QColor(12, 16, 22, 200));
    painter.setPen(QColor(70, 160, 230, 220));
    painter.drawPath(plate);

    painter.setPen(QColor(235, 240, 245));
    // One decimal and a multiplication sign, so 2.5 shows as "2.5×".
    const QString factor = QString::number(m_view.Zoom(), 'f', 1) + QChar(0x00D7);
    painter.drawText(QRectF(kPadding, kPadding - 1, kMapWidth, kTextHeight), Qt::AlignLeft | Qt::AlignVCenter, factor);

    if (m_pixels) {
        // Blocks, not words: the plate stays free of language.
        const double cell = 3.0;
        const double right = kPadding + kMapWidth;
        // Draws a 3x3 checker of 3 px cells, five of them filled, aligned with the map's right
        // edge on the text row.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if ((row + column) % 2 == 0)
                    painter.fillRect(QRectF(right - (3 - column) * cell, kPadding + 3 + row * cell, cell, cell),
                                     QColor(235, 240, 245));
    }

    const QRectF map = mapRect();
    painter.setPen(QPen(QColor(140, 150, 160), 1));
    painter.setBrush(QColor(40, 46, 54, 200));
    painter.drawRect(map);
    const QRectF v = m_view.Visible();
    // Visible() is in fractions of the frame, so it scales by the map's size. The outline is never
    // narrower than 2 px, so it stays visible at high zoom on a small map.
    const QRectF shown(map.x() + v.x() * map.width(), map.y() + v.y() * map.height(), std::max(2.0, v.width() * map.width()),
                       std::max(2.0, v.height() * map.height()));
    painter.setPen(QPen(QColor(70, 160, 230), 1.5));
    painter.setBrush(QColor(70, 160, 230, 70));
    painter.drawRect(shown);
}
