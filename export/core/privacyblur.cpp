/*
 * Pixelates boxes in place: CellsOf clips a box and picks a coarse grid from its height, Averaged
 * shrinks the box to that grid and smooths it back up, and the result is drawn over the box with
 * QPainter, or copied row by row into one plane whose samples each span step pixels.
 */
#include "privacyblur.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// A box's area on a picture of bounds, and the grid of cells it is averaged down to; empty when
// the box is too small to blur.
struct Cells {
    QRect area;
    QSize coarse;
};

Cells CellsOf(const PrivacyBox& box, const QRect& bounds)
{
    const QRect area = box.rect.toAlignedRect() & bounds;
    if (area.width() < 2 || area.height() < 2)
        return {};
    // A 100x40 plate gives cells of max(4, 40/4) = 10 pixels, a 10x4 grid; a face 18 high gives
    // max(4, 3) = 4.
    const int cells = box.kind == PrivacyKind::Plate ? kPlateCells : kFaceCells;
    // Square cells, none smaller than 4 pixels, so small boxes are not left nearly sharp.
    const int cell = std::max(4, area.height() / cells);
    return {area, QSize(std::max(1, area.width() / cell), std::max(1, area.height() / cell))};
}

QImage Averaged(const QImage& part, QSize coarse)
{
    return part.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(part.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

void BlurPrivacyBoxes(QImage& picture, const std::vector<PrivacyBox>& boxes)
{
    if (boxes.empty() || picture.isNull())
        return;
    QPainter painter(&picture);
    for (const PrivacyBox& box : boxes) {
        const Cells cells = CellsOf(box, picture.rect());
        if (!cells.area.isEmpty())
            painter.drawImage(cells.area, Averaged(picture.copy(cells.area), cells.coarse));
    }
}

void BlurPrivacyBoxesInPlane(QImage& plane, int step, const std::vector<PrivacyBox>& boxes)
{
    if (boxes.empty() || plane.isNull() || plane.format() != QImage::Format_Grayscale8 || step < 1)
        return;
    // Boxes are in picture pixels, so the grid is chosen on the picture's bounds and only the area
    // is divided down to samples.
    const QRect bounds(0, 0, plane.width() * step, plane.height() * step);
    for (const PrivacyBox& box : boxes) {
        const Cells cells = CellsOf(box, bounds);
        if (cells.area.isEmpty())
            continue;
        // With step 2, picture columns 11 to 100 become samples 5 to 50.
        const QRect area = QRect(QPoint(cells.area.left() / step, cells.area.top() / step),
                                 QPoint(cells.area.right() / step, cells.area.bottom() / step))
            & plane.rect();
        if (area.isEmpty())
            continue;
        QImage averaged = Averaged(plane.copy(area), cells.coarse);
        // The row copy takes one byte a sample, so a scaled result in another format is converted
        // first.
        if (averaged.format() != QImage::Format_Grayscale8)
            averaged.convertTo(QImage::Format_Grayscale8);
        for (int row = 0; row < area.height(); ++row)
            std::memcpy(plane.scanLine(area.top() + row) + area.left(), averaged.constScanLine(row),
                        std::size_t(area.width()));
    }
}
