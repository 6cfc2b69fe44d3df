#include "privacyblur.h"

#include <QPainter>

#include <algorithm>

void BlurPrivacyBoxes(QImage& picture, const std::vector<PrivacyBox>& boxes)
{
    if (boxes.empty() || picture.isNull())
        return;
    QPainter painter(&picture);
    for (const PrivacyBox& box : boxes) {
        const QRect area = box.rect.toAlignedRect() & picture.rect();
        if (area.width() < 2 || area.height() < 2)
            continue;
        const int cells = box.kind == PrivacyKind::Plate ? kPlateCells : kFaceCells;
        // Square cells, none smaller than 4 pixels, so small boxes are not left nearly sharp.
        const int cell = std::max(4, area.height() / cells);
        const QSize coarse(std::max(1, area.width() / cell), std::max(1, area.height() / cell));
        const QImage averaged = picture.copy(area).scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(area, averaged.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}
