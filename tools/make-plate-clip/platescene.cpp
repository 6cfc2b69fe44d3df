/*
 * Renders a synthetic clip of a number plate moving over a stone wall, and the noise-free fine
 * view of any region of it. The constructor draws the plate and a wall band at kFine resolution.
 * It also draws a whole-frame coarse wall and pastes the box-averaged fine band into it, so the
 * two agree. Frame paints the coarse wall offset by camera shake, then redraws the area around the
 * plate from the fine drawings through fineArea and boxDown, and finally adds sensor noise. The
 * noise comes from m_noise, which every Frame call advances, so frame noise depends on call order.
 * TruthAt goes through the same fineArea path with a single plate position.
 */
#include "platescene.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A wall of stone blocks with mortar and grain, drawn at `fine` pixels per frame pixel.
QImage drawWall(QSize frameSize, int fine, unsigned seed)
{
    QImage wall(frameSize * fine, QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> shade(-28, 28);
    wall.fill(QColor(96, 92, 86));
    QPainter painter(&wall);
    const int blockW = 23 * fine;
    const int blockH = 11 * fine;
    for (int row = 0; row * blockH < wall.height(); ++row) {
        // Odd rows shift by half a block to stagger the joints, and x starts negative so the first
        // block is cut at the left edge.
        const int shift = (row % 2) * blockW / 2;
        for (int x = -shift; x < wall.width(); x += blockW) {
            const int s = shade(random);
            // Insetting by `fine` leaves a one-frame-pixel mortar gap on each block's top and
            // left. The shade s moves all three channels equally.
            painter.fillRect(QRect(x + fine, row * blockH + fine, blockW - fine, blockH - fine),
                             QColor(150 + s, 138 + s, 120 + s));
        }
    }
    painter.end();
    // Grain of about a frame pixel: texture a camera can record, not finer than its pixels.
    std::uniform_int_distribution<int> grain(-14, 14);
    // One grain value per fine x fine cell, that is one frame pixel, so the grain survives boxDown
    // at full strength.
    const int cell = std::max(1, fine);
    for (int y = 0; y < wall.height(); y += cell) {
        for (int x = 0; x < wall.width(); x += cell) {
            const int g = grain(random);
            for (int dy = 0; dy < cell && y + dy < wall.height(); ++dy) {
                auto* line = reinterpret_cast<QRgb*>(wall.scanLine(y + dy));
                for (int dx = 0; dx < cell && x + dx < wall.width(); ++dx) {
                    const QRgb p = line[x + dx];
                    line[x + dx] = qRgb(std::clamp(qRed(p) + g, 0, 255), std::clamp(qGreen(p) + g, 0, 255),
                                        std::clamp(qBlue(p) + g, 0, 255));
                }
            }
        }
    }
    return wall;
}

QImage drawPlate(int widthPixels, int fine, const QString& text)
{
    const int w = widthPixels * fine;
    // The plate's height is 22% of its width: with plateWidth 60 and fine 4, w = 240 and h =
    // lround(52.8) = 53.
    const int h = int(std::lround(w * 0.22));
    QImage plate(w, h, QImage::Format_ARGB32_Premultiplied);
    // The plate is transparent outside the rounded rectangle, so the wall shows at its corners
    // when it is composited.
    plate.fill(Qt::transparent);
    QPainter painter(&plate);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(236, 236, 228));
    painter.setPen(QPen(QColor(20, 20, 20), std::max(1.0, w * 0.012)));
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1.0, h - 1.0), h * 0.08, h * 0.08);
    painter.fillRect(QRectF(w * 0.015, h * 0.1, w * 0.07, h * 0.8), QColor(30, 60, 170));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setBold(true);
    // The glyphs are 78% of the plate height, e.g. int(53 * 0.78) = 41 px.
    font.setPixelSize(int(h * 0.78));
    painter.setFont(font);
    painter.setPen(QColor(15, 15, 15));
    painter.drawText(QRectF(w * 0.09, 0, w * 0.9, h), Qt::AlignCenter, text);
    return plate;
}

// Each kFine x kFine block's average: what a sensor pixel sees.
QImage boxDown(const QImage& fine, int factor)
{
    // Integer division drops any leftover rows or columns. fineArea's sizes are always whole
    // multiples of kFine.
    QImage out(fine.width() / factor, fine.height() / factor, QImage::Format_RGB32);
    const int area = factor * factor;
    for (int y = 0; y < out.height(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const auto* src = reinterpret_cast<const QRgb*>(fine.constScanLine(y * factor + dy));
                for (int dx = 0; dx < factor; ++dx) {
                    const QRgb p = src[x * factor + dx];
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            // Adding area / 2 rounds to nearest: with factor 4 the area is 16, and a red sum of
            // 2008 gives (2008 + 8) / 16 = 126.
            dst[x] = qRgb((r + area / 2) / area, (g + area / 2) / area, (b + area / 2) / area);
        }
    }
    return out;
}

} // namespace

PlateScene::PlateScene(const PlateSceneOptions& options)
    : m_options(options), m_noise(options.seed * 7919u + 17u)
{
    m_plateFine = drawPlate(options.plateWidth, kFine, options.text);
    // The wall fine only where the plate goes, coarse (averaged from fine) everywhere.
    const QSize size = options.frameSize;
    // The band is the middle half of the frame: 1280x720 gives (320, 180, 640x360).
    m_band = QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2);
    // The fine wall has 8 extra frame pixels on each side, drawn from band.topLeft - (8, 8).
    m_wallFine = drawWall(m_band.size() + QSize(16, 16), kFine, options.seed);
    // seed + 1 makes a different coarse wall; inside the band it is then overwritten.
    QImage coarse = drawWall(size, 1, options.seed + 1);
    {
        QPainter painter(&coarse);
        // Pasting the averaged fine wall makes the coarse band pixels equal what boxDown of
        // fineArea produces there.
        painter.drawImage(m_band.topLeft() - QPoint(8, 8), boxDown(m_wallFine, kFine));
    }
    m_wall = coarse;
    std::mt19937 shake(options.seed + 99);
    std::normal_distribution<double> jitter(0.0, 2.0);
    // There are 4000 offsets with a standard deviation of 2 frame pixels under Shake, and zero
    // offsets otherwise.
    for (int n = 0; n < 4000; ++n)
        m_shake.push_back(options.motion == PlateSceneOptions::Motion::Shake ? QPointF(jitter(shake), jitter(shake))
                                                                             : QPointF());
}

QPointF PlateScene::plateAt(double n) const
{
    const QSizeF size = m_options.frameSize;
    const QPointF start(size.width() * 0.42, size.height() * 0.46);
    // Slow: about a third of a pixel a frame, not along the pixel grid. Fast: several pixels.
    const QPointF perFrame = m_options.motion == PlateSceneOptions::Motion::Fast ? QPointF(4.3, 1.1) : QPointF(0.37, 0.13);
    // At n = 45 the plate sits at start; earlier frames put it before start.
    const double t = n - 45;  // the middle of a three-second clip at 30 fps near the start
    // Scaling by 30 / fps keeps the speed per second fixed: Drift at 60 fps moves 0.185 px a frame
    // in x.
    return start + perFrame * t * (30.0 / m_options.fps);
}

QPointF PlateScene::cameraAt(int n) const
{
    // Frames past the table reuse the last offset, and negative frames use the first.
    return m_shake[std::size_t(std::clamp(n, 0, int(m_shake.size()) - 1))];
}

// What the camera sees over frameArea (frame pixels) at kFine: the wall, moved by the camera,
// and the plate at each of platePositions averaged (one position: no motion blur).
QImage PlateScene::fineArea(QRectF frameArea, const std::vector<QPointF>& platePositions, QPointF camera) const
{
    const QSize fineSize(int(frameArea.width()) * kFine, int(frameArea.height()) * kFine);
    QImage sum(fineSize, QImage::Format_RGB32);
    // Per-pixel int sums per channel across all plate positions; eight layers at 255 stay far
    // below int limits.
    std::vector<int> acc(std::size_t(fineSize.width()) * fineSize.height() * 3, 0);
    for (const QPointF& plate : platePositions) {
        QImage layer(fineSize, QImage::Format_RGB32);
        QPainter painter(&layer);
        // The fine wall's origin lies 8 frame pixels before the band; the camera moves the scene.
        const QPointF wallOrigin = (QPointF(m_band.topLeft()) - QPointF(8, 8) - frameArea.topLeft() + camera) * kFine;
        painter.drawImage(QPointF(std::round(wallOrigin.x()), std::round(wallOrigin.y())), m_wallFine);
        const QPointF plateFine = (plate + camera - frameArea.topLeft()) * kFine;
        painter.drawImage(QPointF(std::round(plateFine.x()), std::round(plateFine.y())), m_plateFine);
        painter.end();
        for (int y = 0; y < fineSize.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            int* a = acc.data() + std::size_t(y) * fineSize.width() * 3;
            for (int x = 0; x < fineSize.width(); ++x) {
                a[3 * x] += qRed(line[x]);
                a[3 * x + 1] += qGreen(line[x]);
                a[3 * x + 2] += qBlue(line[x]);
            }
        }
    }
    const int n = int(platePositions.size());
    for (int y = 0; y < fineSize.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(sum.scanLine(y));
        const int* a = acc.data() + std::size_t(y) * fineSize.width() * 3;
        for (int x = 0; x < fineSize.width(); ++x)
            line[x] = qRgb((a[3 * x] + n / 2) / n, (a[3 * x + 1] + n / 2) / n, (a[3 * x + 2] + n / 2) / n);
    }
    return sum;
}

QImage PlateScene::Frame(int n)
{
    const QPointF camera = cameraAt(n);
    QImage frame(m_options.frameSize, QImage::Format_RGB32);
    {
        QPainter painter(&frame);
        painter.drawImage(QPointF(std::round(camera.x()), std::round(camera.y())), m_wall);
    }
    // Around the plate the frame is made from the fine drawing, so its pixels are true averages.
    const QPointF plate = plateAt(n);
    // The area is the plate's box plus a 12-pixel margin on every side, widened to whole pixels
    // and clipped to the frame. A 60x13.25 plate gives 84x37.25 before alignment.
    const QRect area = QRectF(plate + camera - QPointF(12, 12), QSizeF(m_plateFine.size()) / kFine + QSizeF(24, 24))
                           .toAlignedRect() & QRect(QPoint(), m_options.frameSize);
    std::vector<QPointF> positions{plate};
    if (m_options.motion == PlateSceneOptions::Motion::Fast) {
        // The shutter open half the frame time: the plate smeared over half its step.
        positions.clear();
        for (int k = 0; k < 8; ++k)
            positions.push_back(plateAt(n - 0.25 + 0.5 * k / 7.0));
    }
    {
        QPainter painter(&frame);
        painter.drawImage(area.topLeft(), boxDown(fineArea(area, positions, camera), kFine));
    }
    // Noise is drawn independently for every byte, so each channel of each pixel gets its own
    // sample.
    QImage out = frame.convertToFormat(QImage::Format_RGB888);
    std::normal_distribution<double> noise(0.0, m_options.noiseSigma);
    for (int y = 0; y < out.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < out.width() * 3; ++x)
            line[x] = uchar(std::clamp(int(std::lround(line[x] + noise(m_noise))), 0, 255));
    }
    return out;
}

QRect PlateScene::RegionAt(int n) const
{
    const QPointF topLeft = plateAt(n) + cameraAt(n);
    const QSizeF plate = QSizeF(m_plateFine.size()) / kFine;
    // The 6-pixel margin is half Frame's 12, so away from the frame edges the region lies inside
    // the fine-rendered area.
    return QRectF(topLeft - QPointF(6, 6), plate + QSizeF(12, 12)).toAlignedRect();
}

QImage PlateScene::TruthAt(int n, QRect region) const
{
    // A single position means no motion blur even under Fast, and the image stays at kFine scale
    // with no boxDown.
    return fineArea(QRectF(region), {plateAt(n)}, cameraAt(n)).convertToFormat(QImage::Format_RGB888);
}
