/*
 * Makes synthetic street recordings with known ground truth for blur tests. The constructor crops
 * the astronaut's head and paints a grained street once. Frame copies that street and pastes each
 * object at the box TrueBox gives: faces are scaled from the head crop, and plates are redrawn by
 * Plate at their current height. TrueBox, CharacterColumns and Frame share one motion model, so
 * the truth matches what is drawn. WriteMp4 pipes the frames to ffmpeg, and the free helpers
 * measure how much of a box the blur covers, edge strength, and a decoded frame.
 */
#include "privacyscene.h"

#include "toolrun.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const QString kAstronaut = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png");
const QString kDinFont = QStringLiteral("/usr/share/fonts/truetype/opendin/OSP-DIN.ttf");

// The astronaut's face (brows to chin) in the 512x512 picture, and the head around it.
const QRectF kAstronautFace(172, 73, 106, 106);
// The head crop contains the face rectangle, so the face keeps its hair and neck when pasted.
const QRect kAstronautHead(140, 30, 170, 185);

// Each file is registered with the font database only once per process. A failed load is cached as
// an empty family, so later calls do not retry it.
QString familyOf(const QString& file)
{
    static std::map<QString, QString> families;
    if (const auto it = families.find(file); it != families.end())
        return it->second;
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList found = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families[file] = found.value(0);
}

QString dinFamily()
{
    return familyOf(kDinFont);
}

}  // namespace

QString PrivacyScene::Missing()
{
    if (!QFile::exists(kAstronaut))
        return QStringLiteral("The astronaut picture is missing (install python3-skimage).");
    // Calling dinFamily here also registers the font before any plate is drawn.
    if (!QFile::exists(kDinFont) || dinFamily().isEmpty())
        return QStringLiteral("The DIN font is missing (install fonts-opendin).");
    return {};
}

PrivacyScene::PrivacyScene(QSize size, double fps, double seconds, std::vector<SceneObject> objects)
    : m_size(size), m_fps(fps), m_seconds(seconds), m_objects(std::move(objects))
{
    const QImage astronaut(kAstronaut);
    m_face = astronaut.copy(kAstronautHead).convertToFormat(QImage::Format_RGB32);
    // Gives the face box in the crop's own coordinates: (172-140, 73-30) = (32, 43), 106 by 106.
    m_faceBox = kAstronautFace.translated(-kAstronautHead.topLeft());

    // A street: sky, a row of house fronts with windows, the road with its lane marks, and a grain
    // so the picture is not flat where the flow is read.
    m_background = QImage(size, QImage::Format_RGB32);
    QPainter p(&m_background);
    QLinearGradient sky(0, 0, 0, size.height() * 0.45);
    sky.setColorAt(0, QColor(120, 160, 210));
    sky.setColorAt(1, QColor(190, 205, 220));
    p.fillRect(QRectF(0, 0, size.width(), size.height() * 0.45), sky);
    // The fixed seed gives every scene of one size the same houses and grain. The houses draw from
    // the generator before the grain does, so their order fixes both.
    QRandomGenerator random(7);
    // House fronts start every 140 px and are 136 wide, leaving 4 px gaps. Each top lies between
    // 0.12 and 0.22 of the height, e.g. 64 to 118 on a 540 px picture.
    for (int x = 0; x < size.width(); x += 140) {
        const int top = int(size.height() * (0.12 + 0.1 * random.generateDouble()));
        const QColor wall = QColor::fromHsv(int(random.bounded(40)), 40 + int(random.bounded(60)), 120 + int(random.bounded(80)));
        p.fillRect(QRect(x, top, 136, int(size.height() * 0.5) - top), wall);
        // Windows stop at the sky's lower edge (0.45), while the walls run on to the road at 0.5.
        for (int wy = top + 12; wy < size.height() * 0.45; wy += 34)
            for (int wx = x + 12; wx < x + 124; wx += 30)
                p.fillRect(QRect(wx, wy, 16, 20), wall.darker(170));
    }
    p.fillRect(QRectF(0, size.height() * 0.5, size.width(), size.height() * 0.5), QColor(88, 90, 94));
    p.setPen(QPen(QColor(230, 230, 220), 6));
    for (int x = 0; x < size.width(); x += 160)
        p.drawLine(QPointF(x, size.height() * 0.78), QPointF(x + 80, size.height() * 0.78));
    p.end();
    // Grain shifts all three channels of a pixel by the same n, from -8 to 8 (bounded(17) gives
    // 0..16), clamped to 0..255.
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_background.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(random.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255), std::clamp(qBlue(c) + n, 0, 255));
        }
    }
}

int PrivacyScene::FrameCount() const
{
    // Rounded, so 3.2 s at 25 fps gives exactly 80 frames.
    return int(std::lround(m_seconds * m_fps));
}

PrivacyKind PrivacyScene::KindOf(std::size_t object) const
{
    const SceneStyle style = m_objects[object].style;
    // Every style other than the two face styles counts as a plate.
    return style == SceneStyle::Face || style == SceneStyle::FaceMirrored ? PrivacyKind::Face : PrivacyKind::Plate;
}

QString PrivacyScene::MissingFont(const QString& fontFile)
{
    if (!QFile::exists(fontFile) || familyOf(fontFile).isEmpty())
        return QStringLiteral("The font %1 is missing.").arg(fontFile);
    return {};
}

QImage PrivacyScene::Plate(SceneStyle style, double height, const QString& fontFile)
{
    // Drawn four times larger and scaled down, as a camera's optics blend the edges.
    const double ratio = style == SceneStyle::PlateUs ? 2.0 : style == SceneStyle::PlateTwoLine ? 1.6 : 4.7;
    // For a height of 52, h = 208 and w = lround(977.6) = 978. The result is scaled to
    // lround(244.5) = 245 by 52.
    const int h = 4 * int(std::lround(height));
    const int w = int(std::lround(h * ratio));
    QImage plate(w, h, QImage::Format_RGB32);
    const QColor ground = style == SceneStyle::PlateUk ? QColor(250, 205, 20) : QColor(244, 244, 238);
    plate.fill(ground);
    QPainter p(&plate);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRectF text(0, 0, w, h);
    if (style == SceneStyle::PlateEu) {
        // The blue band is 0.42 of the height wide. The lettering is centred in the rest, and
        // CharacterColumns uses the same 0.42.
        p.fillRect(QRectF(0, 0, h * 0.42, h), QColor(0, 51, 153));
        text.setLeft(h * 0.42);
    }
    p.setPen(QPen(Qt::black, std::max(2, h / 22)));
    p.drawRect(QRectF(h / 40.0, h / 40.0, w - h / 20.0, h - h / 20.0));
    // The file's own face (its weight and style), not another of its family the system has.
    QFont font(dinFamily());
    if (!fontFile.isEmpty()) {
        const QRawFont raw(fontFile, 12);
        font = QFontDatabase::font(familyOf(fontFile), raw.styleName(), 12);
    }
    font.setPixelSize(int(h * (style == SceneStyle::PlateUs ? 0.5 : style == SceneStyle::PlateTwoLine ? 0.4 : 0.72)));
    p.setFont(font);
    const QColor ink = style == SceneStyle::PlateTwoLine ? QColor(20, 90, 40) : Qt::black;
    p.setPen(ink);
    switch (style) {
    case SceneStyle::PlateEu: p.drawText(text, Qt::AlignCenter, QStringLiteral("B KV 4821")); break;
    case SceneStyle::PlateUk: p.drawText(text, Qt::AlignCenter, QStringLiteral("AB12 CDE")); break;
    case SceneStyle::PlateUs:
        p.drawText(text.adjusted(0, h * 0.12, 0, 0), Qt::AlignCenter, QStringLiteral("7ABC123"));
        font.setPixelSize(h / 6);
        p.setFont(font);
        p.drawText(text.adjusted(0, h * 0.06, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("OHIO"));
        break;
    default:
        // The two-line layout is drawn as an upper and a lower row, each in its half of the plate.
        p.drawText(text.adjusted(0, h * 0.04, 0, -h / 2), Qt::AlignCenter, QStringLiteral("300 TA"));
        p.drawText(text.adjusted(0, h / 2, 0, -h * 0.04), Qt::AlignCenter, QStringLiteral("12-34"));
        break;
    }
    p.end();
    // The width and the height are rounded separately, so the aspect can differ slightly from the
    // ratio.
    return plate.scaled(int(std::lround(w / 4.0)), int(std::lround(height)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QRectF PrivacyScene::TrueBox(std::size_t object, int frame) const
{
    const SceneObject& o = m_objects[object];
    // The height grows linearly: with growth 0.1, after 2 s it is 1.2 times the start.
    const double t = frame / m_fps;
    const double h = o.height * (1 + o.growth * t);
    const QPointF centre = o.start + o.velocity * t;
    double w = h;
    // The face width follows the face box's aspect; here it is square, so w equals h.
    if (KindOf(object) == PrivacyKind::Face)
        w = h * m_faceBox.width() / m_faceBox.height();
    else
        w = h * (o.style == SceneStyle::PlateUs ? 2.0 : o.style == SceneStyle::PlateTwoLine ? 1.6 : 4.7);
    const QRectF upright(centre.x() - w / 2, centre.y() - h / 2, w, h);
    if (o.tilt == 0)
        return upright;
    // Rotates about the centre. mapRect returns the bounds of the turned rectangle, which are
    // larger than the plate itself.
    return QTransform().translate(centre.x(), centre.y()).rotate(o.tilt).translate(-centre.x(), -centre.y()).mapRect(upright);
}

std::vector<QPolygonF> PrivacyScene::CharacterColumns(std::size_t object, int frame) const
{
    const SceneObject& o = m_objects[object];
    const double t = frame / m_fps;
    const double h = o.height * (1 + o.growth * t);
    const QPointF centre = o.start + o.velocity * t;
    const double ratio = o.style == SceneStyle::PlateUs ? 2.0 : o.style == SceneStyle::PlateTwoLine ? 1.6 : 4.7;
    const double w = h * ratio;
    // Lettering: right of the European band, inside the frame (the frame's line is no character); about a character per 0.45 of
    // the height (0.36 on the two-line plate's rows).
    const double left = o.style == SceneStyle::PlateEu ? -w / 2 + h * 0.42 : -w / 2 + h * 0.15;
    const double right = w / 2 - h * 0.15;
    const int columns = std::max(2, int(std::lround((right - left) / (h * (o.style == SceneStyle::PlateTwoLine ? 0.36 : 0.45)))));
    const QTransform turn = QTransform().translate(centre.x(), centre.y()).rotate(o.tilt);
    std::vector<QPolygonF> places;
    for (int i = 0; i < columns; ++i) {
        const double x = left + (right - left) * i / columns;
        // Each column covers the middle 60% of the height, is turned with the tilt, then moved to
        // the centre.
        places.push_back(turn.map(QPolygonF(QRectF(x, -h * 0.3, (right - left) / columns, h * 0.6))));
    }
    return places;
}

QImage PrivacyScene::Frame(int frame) const
{
    // A fresh copy each call keeps frames independent of the order they are made in.
    QImage picture = m_background.copy();
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const QRectF box = TrueBox(i, frame);
        if (KindOf(i) == PrivacyKind::Face) {
            // The head around the face box, scaled as the face is.
            const double k = box.height() / m_faceBox.height();
            // Places the whole crop so that its scaled face box lands exactly on box.
            const QRectF head(box.x() - m_faceBox.x() * k, box.y() - m_faceBox.y() * k, m_face.width() * k,
                              m_face.height() * k);
            const QImage face = m_objects[i].style == SceneStyle::FaceMirrored ? m_face.mirrored(true, false) : m_face;
            // In the flipped crop the face box sits W-fx-fw from the left. Starting at
            // box.right+fx·k-W·k puts it at box.right-fw·k, which is box.left.
            const QRectF shown = m_objects[i].style == SceneStyle::FaceMirrored
                ? QRectF(box.right() + m_faceBox.x() * k - head.width(), head.y(), head.width(), head.height())
                : head;
            p.drawImage(shown, face);
        } else if (m_objects[i].tilt != 0) {
            const SceneObject& o = m_objects[i];
            const double t = frame / m_fps;
            const double h = o.height * (1 + o.growth * t);
            // A tilted plate is drawn at its natural size and turned about the box centre. The box
            // is only the turned bounds, so stretching into it would distort the plate. The height
            // is floored at 4 px.
            const QImage plate = Plate(o.style, std::max(4.0, h), o.fontFile);
            p.save();
            p.translate(box.center());
            p.rotate(o.tilt);
            p.drawImage(QPointF(-plate.width() / 2.0, -plate.height() / 2.0), plate);
            p.restore();
        } else {
            p.drawImage(box, Plate(m_objects[i].style, std::max(4.0, box.height()), m_objects[i].fontFile));
        }
    }
    p.end();
    return picture;
}

bool PrivacyScene::WriteMp4(const QString& path, QString* error, int bFrames, int firstFrame, int count) const
{
    QProcess ffmpeg;
    // ffmpeg reads raw rgb24 from stdin at the scene's size and rate, with a keyframe at least
    // every 25 frames.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                  QStringLiteral("%1x%2").arg(m_size.width()).arg(m_size.height()), "-r", QString::number(m_fps), "-i", "-",
                  "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-g", "25", "-bf", QString::number(bFrames), path});
    if (!ffmpeg.waitForStarted(30000)) {
        *error = QStringLiteral("ffmpeg did not start");
        return false;
    }
    // A negative count runs to the end; otherwise the range is clamped to FrameCount. A negative
    // firstFrame starts at 0.
    const int last = count < 0 ? FrameCount() : std::min(FrameCount(), firstFrame + count);
    for (int i = std::max(0, firstFrame); i < last; ++i) {
        const QImage rgb = Frame(i).convertToFormat(QImage::Format_RGB888);
        // Rows are written one by one because QImage pads each line to 4 bytes; a 961 px row holds
        // 2883 bytes of pixels in 2884.
        for (int y = 0; y < rgb.height(); ++y)
            ffmpeg.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), qint64(rgb.width()) * 3);
        // Draining before the next frame keeps at most one frame buffered.
        while (ffmpeg.bytesToWrite() > 0)
            ffmpeg.waitForBytesWritten(30000);
    }
    // Closing stdin ends the input, so ffmpeg can finish the file.
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return false;
    }
    return true;
}

double CoveredShare(const QRectF& box, const std::vector<PrivacyBox>& boxes, QSize picture)
{
    // A box wholly outside the picture counts as fully covered.
    const QRect area = box.toAlignedRect() & QRect(QPoint(0, 0), picture);
    if (area.isEmpty())
        return 1.0;
    // Rasterising into a mask counts overlapping boxes once; a pixel counts when its value is
    // above 127.
    QImage mask(area.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    for (const PrivacyBox& b : boxes)
        p.fillRect(b.rect.translated(-area.topLeft()), Qt::white);
    p.end();
    qint64 covered = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            covered += line[x] > 127 ? 1 : 0;
    }
    // E.g. 400 covered pixels of a 40 by 40 area give 0.25.
    return double(covered) / (double(area.width()) * area.height());
}

double EdgeStrength(const QImage& image, const QRect& area)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    double total = 0;
    int count = 0;
    // Only horizontal neighbours are compared. x stops before right(), so x+1 stays in the area,
    // which must lie inside the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x, ++count)
            total += std::abs(int(gray.constScanLine(y)[x + 1]) - int(gray.constScanLine(y)[x]));
    return count ? total / count : 0;
}

QImage FrameNumber(const QString& file, int index, const QString& png)
{
    // The select filter keeps the frame whose decoded index n equals index; the comma is escaped
    // for the filter parser. With -vsync 0, no frame is duplicated or dropped.
    const TestSupport::ToolRun run = TestSupport::RunTool(
        {"ffmpeg", "-v", "error", "-i", file.toStdString(), "-vf", "select=eq(n\\," + std::to_string(index) + ")",
         "-vsync", "0", "-frames:v", "1", "-y", png.toStdString()});
    // The png is overwritten on each call; the function returns a null image when ffmpeg fails.
    return run.Succeeded() ? QImage(png) : QImage();
}
