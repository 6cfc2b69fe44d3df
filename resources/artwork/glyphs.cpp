/*
 * Builds the application's icons as vector paths on a 16 x 16 design grid, and draws them scaled
 * into any box in one colour. Each glyph is made from small path helpers: triangles, plain or
 * rounded rectangles, a horizontal mirror, and a stroker that turns lines into fillable outlines.
 * These are combined with path union and subtraction. drawGlyph only fills the path, so any
 * line-like part must be stroked into an area first.
 */
#include "glyphs.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include "palette.h"

namespace {

// The first point is repeated so the polygon closes before closeSubpath.
QPainterPath triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.addPolygon(QPolygonF({a, b, c, a}));
    path.closeSubpath();
    return path;
}

// A radius of 0 or less gives square corners.
QPainterPath rect(qreal x, qreal y, qreal w, qreal h, qreal radius = 0)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    else
        path.addRect(QRectF(x, y, w, h));
    return path;
}

QPainterPath mirrored(const QPainterPath& path)
{
    // Maps x to 16 - x, which flips a glyph left to right within the 16-unit grid. Paired glyphs
    // are made by mirroring, so they stay exact mirror images.
    QTransform flip(-1, 0, 0, 1, 16, 0);
    return flip.map(path);
}

// Returns the outline of a line of the given width with round ends and joins, so the line can be
// filled like any other shape.
QPainterPath stroked(const QPainterPath& path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// Circular arrow turning back (counter-clockwise): the arc runs from the top
// clockwise round to the upper left; the head at the top points left.
QPainterPath circularArrow()
{
    const QPointF centre(8, 8.5);
    const qreal r = 6.3;
    QPainterPath arc;
    // Qt angles grow counter-clockwise. The arc starts at 88 degrees, near the top, and the -298
    // sweep runs clockwise to -210, which is 150 degrees, on the upper left. That leaves a gap
    // just left of the top.
    arc.arcMoveTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 88);
    arc.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 88, -298);
    QPainterPath path = stroked(arc, 1.6);
    // The tip lies 3.6 left of the centre on the top of the circle. The base is 0.4 right of the
    // centre, spanning 3.2 above and below, so the head points left across the gap.
    const QPointF tip(centre.x() - 3.6, centre.y() - r);
    path = path.united(triangle(tip, QPointF(centre.x() + 0.4, centre.y() - r - 3.2),
                                QPointF(centre.x() + 0.4, centre.y() - r + 3.2)));
    return path;
}

QPainterPath digitThree()
{
    QFont f(palette::kFont);
    f.setPixelSize(8);
    f.setWeight(QFont::Bold);
    QPainterPath text;
    text.addText(0, 0, f, QStringLiteral("3"));
    const QRectF b = text.boundingRect();
    // The digit is centred at (8.2, 9.2), inside the arrow's circle, which is centred at (8, 8.5).
    return text.translated(8.2 - b.center().x(), 9.2 - b.center().y());
}

QPainterPath gear()
{
    const QPointF c(8, 8);
    const int teeth = 8;
    QPolygonF outline;
    for (int i = 0; i < teeth; ++i) {
        // Each of the eight teeth spans 45 degrees, and half is 22.5 degrees. Root points sit at
        // 0.95 of half (about 21.4 degrees) on radius 5.3. The flat top is at 0.42 of half (about
        // 9.5 degrees) on radius 7.4.
        const qreal a = 2 * M_PI * i / teeth;
        const qreal half = M_PI / teeth;
        // Each tooth: flat top on the outer circle, flanks down to the root.
        const qreal angles[] = {a - half * 0.95, a - half * 0.42, a + half * 0.42, a + half * 0.95};
        const qreal radii[] = {5.3, 7.4, 7.4, 5.3};
        for (int k = 0; k < 4; ++k)
            outline << c + QPointF(radii[k] * qCos(angles[k]), radii[k] * qSin(angles[k]));
    }
    outline << outline.first();
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 2.4, 2.4);
    // The centre hole of radius 2.4 is cut out, so it shows whatever lies under the glyph.
    return path.subtracted(hole);
}

QPainterPath questionMark()
{
    QFont f(palette::kFont);
    f.setPixelSize(15);
    f.setWeight(QFont::Bold);
    QPainterPath text;
    text.addText(0, 0, f, QStringLiteral("?"));
    const QRectF b = text.boundingRect();
    // The question mark is scaled so its height is 12.5 units.
    const qreal s = 12.5 / b.height();
    // QTransform applies the last call first. The text is therefore centred on the origin, then
    // scaled, then moved to (8, 8).
    QTransform t;
    t.translate(8, 8);
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(text);
}

QPainterPath glyphPath(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Play:
        return triangle({4.5, 2}, {4.5, 14}, {14, 8});
    case Glyph::Pause:
        return rect(4, 3, 3, 10, 0.6).united(rect(9, 3, 3, 10, 0.6));
    case Glyph::Stop:
        return rect(3.5, 3.5, 9, 9, 1.2);
    case Glyph::ToStart:
        return rect(1.5, 3, 2, 10)
            .united(triangle({4, 8}, {9.5, 3}, {9.5, 13}))
            .united(triangle({9.5, 8}, {15, 3}, {15, 13}));
    case Glyph::ToEnd:
        // ToEnd, FrameForward and Next are mirrors of ToStart, FrameBack and Previous.
        return mirrored(glyphPath(Glyph::ToStart));
    case Glyph::FrameBack:
        return rect(3.5, 3, 2, 10).united(triangle({6.5, 8}, {12.5, 3}, {12.5, 13}));
    case Glyph::FrameForward:
        return mirrored(glyphPath(Glyph::FrameBack));
    case Glyph::Back3:
        return circularArrow().united(digitThree());
    case Glyph::Forward3:
        // Only the arrow is mirrored. The digit is added afterwards, so the 3 is not reversed.
        return mirrored(circularArrow()).united(digitThree());
    case Glyph::Folder: {
        QPainterPath back;
        back.moveTo(1.5, 3);
        back.lineTo(6, 3);
        back.lineTo(7.5, 4.6);
        back.lineTo(13.5, 4.6);
        back.lineTo(13.5, 6.2);
        back.lineTo(3.2, 6.2);
        back.lineTo(1.5, 12);
        back.closeSubpath();
        QPainterPath front;
        front.moveTo(3.8, 7.4);
        front.lineTo(15.4, 7.4);
        front.lineTo(13.4, 13.2);
        front.lineTo(1.6, 13.2);
        front.closeSubpath();
        // The back panel is fattened by a 0.4 stroke of its own outline, then united with the
        // front panel.
        return stroked(back, 0.4).united(back).united(front);
    }
    case Glyph::Camera: {
        QPainterPath body = rect(1, 4.6, 14, 9.2, 2);
        body = body.united(rect(5, 2.8, 6, 3, 0.8));
        QPainterPath ring;
        ring.addEllipse(QPointF(8, 9.2), 3.5, 3.5);
        QPainterPath lens;
        lens.addEllipse(QPointF(8, 9.2), 2.1, 2.1);
        QPainterPath flash;
        flash.addEllipse(QPointF(12.6, 6.9), 0.8, 0.8);
        // Cutting out the ring and then adding back the smaller lens leaves a gap round the lens.
        // The flash is cut out as a hole.
        return body.subtracted(ring).united(lens).subtracted(flash);
    }
    case Glyph::Printer: {
        QPainterPath top = stroked(rect(4.5, 1.8, 7, 3.6), 1.1);
        // The slot cut from the body lets the paper, with its two cut-out text lines, show in
        // front.
        QPainterPath body = rect(1.2, 5.2, 13.6, 6.6, 1.6).subtracted(rect(3.6, 8.6, 8.8, 6));
        QPainterPath paper = rect(4.6, 9.4, 6.8, 5, 0.3)
                                 .subtracted(rect(6, 10.9, 4, 0.8))
                                 .subtracted(rect(6, 12.5, 4, 0.8));
        QPainterPath led;
        led.addEllipse(QPointF(12.6, 6.9), 0.7, 0.7);
        // The light is a hole, so the background shows through.
        return top.united(body).united(paper).subtracted(led);
    }
    case Glyph::Gear:
        return gear();
    case Glyph::Help:
        return questionMark();
    case Glyph::Minimise:
        return rect(3.5, 7, 9, 2, 1);
    case Glyph::Close: {
        QPainterPath cross;
        cross.moveTo(4, 4);
        cross.lineTo(12, 12);
        cross.moveTo(12, 4);
        cross.lineTo(4, 12);
        return stroked(cross, 2);
    }
    case Glyph::Globe: {
        // Outline, one meridian and the equator: stays a globe at 14 px.
        QPainterPath lines;
        lines.addEllipse(QPointF(8, 8), 6.3, 6.3);
        lines.addEllipse(QPointF(8, 8), 2.7, 6.3);
        lines.moveTo(1.7, 8);
        lines.lineTo(14.3, 8);
        return stroked(lines, 1.25);
    }
    case Glyph::List: {
        QPainterPath path;
        for (int row = 0; row < 3; ++row) {
            const qreal y = 3.5 + row * 4.5;
            // Three rows at y 3.5, 8 and 12.5, each a square bullet and a bar.
            path = path.united(rect(1.5, y - 1, 2.2, 2.2, 0.4)).united(rect(5.5, y - 0.8, 9, 1.6, 0.5));
        }
        return path;
    }
    case Glyph::Info: {
        QPainterPath ring;
        ring.addEllipse(QPointF(8, 8), 6.6, 6.6);
        QPainterPath path = stroked(ring, 1.4);
        QPainterPath dot;
        dot.addEllipse(QPointF(8, 4.9), 1.1, 1.1);
        return path.united(dot).united(rect(7.1, 6.9, 1.8, 5.2, 0.4));
    }
    case Glyph::Speaker: {
        QPainterPath cone;
        cone.addPolygon(QPolygonF({{1.5, 6}, {4.5, 6}, {8.5, 2.5}, {8.5, 13.5}, {4.5, 10}, {1.5, 10}}));
        cone.closeSubpath();
        QPainterPath waves;
        waves.arcMoveTo(QRectF(6.5, 5, 6, 6), -45);
        waves.arcTo(QRectF(6.5, 5, 6, 6), -45, 90);
        waves.arcMoveTo(QRectF(4.5, 2, 11, 12), -50);
        waves.arcTo(QRectF(4.5, 2, 11, 12), -50, 100);
        return cone.united(stroked(waves, 1.3));
    }
    case Glyph::SpeakerOff: {
        // The cone, and a cross where the sound waves were.
        QPainterPath cone;
        cone.addPolygon(QPolygonF({{1.5, 6}, {4.5, 6}, {8.5, 2.5}, {8.5, 13.5}, {4.5, 10}, {1.5, 10}}));
        cone.closeSubpath();
        QPainterPath cross;
        cross.moveTo(10.5, 5.5);
        cross.lineTo(15, 10.5);
        cross.moveTo(15, 5.5);
        cross.lineTo(10.5, 10.5);
        return cone.united(stroked(cross, 1.5));
    }
    case Glyph::Previous:
    case Glyph::Next: {
        QPainterPath chevron;
        chevron.moveTo(10, 3.5);
        chevron.lineTo(5.5, 8);
        chevron.lineTo(10, 12.5);
        QPainterPath path = stroked(chevron, 2.2);
        // Previous and Next share one chevron, and Next is its mirror.
        return glyph == Glyph::Next ? mirrored(path) : path;
    }
    case Glyph::VideoCamera:
        return rect(1, 4, 10, 8, 1.6).united(triangle({10.5, 8}, {15, 4.6}, {15, 11.4}));
    case Glyph::MapPin: {
        QPainterPath pin;
        pin.moveTo(8, 15);
        pin.cubicTo(4, 10.2, 2.6, 8.2, 2.6, 6.2);
        pin.arcTo(QRectF(2.6, 0.8, 10.8, 10.8), 180, -180);
        pin.cubicTo(13.4, 8.2, 12, 10.2, 8, 15);
        pin.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(QPointF(8, 6.2), 2.2, 2.2);
        return pin.subtracted(hole);
    }
    case Glyph::Minus:
        return rect(4, 7.25, 8, 1.5, 0.5);
    case Glyph::Plus:
        return rect(4, 7.25, 8, 1.5, 0.5).united(rect(7.25, 4, 1.5, 8, 0.5));
    }
    // A Glyph value not handled above gives an empty path, which fills nothing.
    return {};
}

}  // namespace

// The glyph's 16-unit grid is scaled to the box on each axis, so a non-square box stretches the
// glyph. With a 16 x 16 box the scale is 1. save and restore undo the translate and scale for the
// caller.
void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / 16.0, box.height() / 16.0);
    painter.fillPath(glyphPath(glyph), color);
    painter.restore();
}
