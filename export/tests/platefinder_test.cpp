// The finder's plates on their own, at the working size (540 lines): plates of every font family and
// shape the scene draws, small and tilted, pasted on grounds drawn here (a lawn of blades, walls of
// bricks laid long and on end); and the grounds alone, which hold no plate.
#include "privacyfinder.h"
#include "privacyscene.h"
#include "privacytracker.h"

#include "skiporfail.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <string>

namespace {

constexpr QSize kWorking(720, 540);

enum class Ground { Lawn, WallLong, WallOnEnd };

const char* NameOf(Ground ground)
{
    switch (ground) {
    case Ground::Lawn: return "lawn";
    case Ground::WallLong: return "wall of bricks laid long";
    case Ground::WallOnEnd: return "wall of bricks on end";
    }
    return "";
}

// Grass blades: short strokes of every grey leaning either way, three deep.
QImage Lawn(quint32 seed)
{
    QImage picture(kWorking, QImage::Format_RGB888);
    picture.fill(QColor(70, 95, 60));
    QRandomGenerator random(seed);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 9000; ++i) {
        const int g = random.bounded(40, 200);
        p.setPen(QPen(QColor(g * 3 / 4, g, g / 2), 1 + random.bounded(2)));
        const QPointF root(random.bounded(kWorking.width()), random.bounded(kWorking.height() + 20));
        p.drawLine(root, root + QPointF(random.bounded(13) - 6, -6 - random.bounded(16)));
    }
    return picture;
}

// Bricks of uneven red-brown with a grain, in light mortar: long ones in running bond, or ones on
// end side by side (rows of upright blobs of one height, as a line of characters is).
QImage Wall(bool onEnd, quint32 seed)
{
    QImage picture(kWorking, QImage::Format_RGB888);
    picture.fill(QColor(190, 185, 175));
    QRandomGenerator random(seed);
    const int w = onEnd ? 12 : 40, h = onEnd ? 38 : 13, joint = 3;
    QPainter p(&picture);
    for (int row = 0; row * (h + joint) < kWorking.height(); ++row) {
        const int shift = onEnd ? random.bounded(w) : (row % 2) * (w + joint) / 2;
        for (int x = -shift; x < kWorking.width(); x += w + joint) {
            const int r = random.bounded(90, 150);
            p.fillRect(QRect(x, row * (h + joint), w, h), QColor(r, r * 2 / 3, r / 2));
        }
    }
    p.end();
    for (int y = 0; y < picture.height(); ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < picture.width() * 3; ++x)
            line[x] = uchar(std::clamp(int(line[x]) + random.bounded(17) - 8, 0, 255));
    }
    return picture;
}

QImage GroundOf(Ground ground, quint32 seed)
{
    return ground == Ground::Lawn ? Lawn(seed) : Wall(ground == Ground::WallOnEnd, seed);
}

struct PlateCase {
    const char* font;
    SceneStyle style;
    double height;  // working pixels (three quarters of the picture's)
    double tilt;    // degrees
    Ground ground;
};

const char* NameOf(SceneStyle style)
{
    switch (style) {
    case SceneStyle::PlateEu: return "European";
    case SceneStyle::PlateUk: return "yellow";
    case SceneStyle::PlateUs: return "American";
    case SceneStyle::PlateTwoLine: return "two-line";
    default: return "";
    }
}

// The share of the plate's lettering (its dark pixels, clear of its frame and of a European
// plate's band), in the picture where turn puts it, that the padded plate boxes cover.
double CoveredShare(const QImage& plate, double band, const QTransform& turn, const std::vector<PrivacyFinding>& found)
{
    const double margin = 0.1 * plate.height();
    int ink = 0, covered = 0;
    for (int y = int(margin); y < plate.height() - int(margin); ++y)
        for (int x = int(std::ceil(std::max(band, margin))) + 1; x < plate.width() - int(margin); ++x) {
            if (qGray(plate.pixel(x, y)) >= 128)
                continue;
            ++ink;
            const QPointF at = turn.map(QPointF(x + 0.5, y + 0.5));
            for (const PrivacyFinding& f : found)
                if (f.kind == PrivacyKind::Plate && PadPrivacyBox(f.rect, PrivacyKind::Plate).contains(at)) {
                    ++covered;
                    break;
                }
        }
    return ink ? double(covered) / ink : 0;
}

}  // namespace

// Each family in two shapes and each shape in three families, 24 to 32 pixels high in the picture
// (a plate's characters some 6 to 16 working pixels), turned up to 20 degrees, on a lawn and on
// walls: every one is found, and its box padded covers all its lettering.
TEST(PlateFinder, FindsSmallAndTurnedPlatesOfEveryFamilyAndShapeOnTexturedGround)
{
    if (const QString why = PrivacyScene::Missing(); !why.isEmpty())
        KESTREL_GTEST_SKIP_OR_FAIL(why);
    PrivacyFinder finder;
    if (!finder.Ready())
        KESTREL_GTEST_SKIP_OR_FAIL(finder.Error());
    const PlateCase cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", SceneStyle::PlateTwoLine, 19, 14, Ground::Lawn},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", SceneStyle::PlateUk, 18, -17, Ground::WallOnEnd},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", SceneStyle::PlateUs, 22, -15, Ground::Lawn},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", SceneStyle::PlateEu, 18, 20, Ground::Lawn},
        {"/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf", SceneStyle::PlateTwoLine, 24, -19, Ground::WallLong},
        {"/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf", SceneStyle::PlateUk, 20, 11, Ground::Lawn},
        {"/usr/share/fonts/truetype/freefont/FreeSansBold.ttf", SceneStyle::PlateUs, 24, 9, Ground::WallOnEnd},
        {"/usr/share/fonts/truetype/freefont/FreeSansBold.ttf", SceneStyle::PlateEu, 19, -13, Ground::Lawn},
        {"/usr/share/fonts/truetype/lato/Lato-Heavy.ttf", SceneStyle::PlateTwoLine, 18, 0, Ground::WallOnEnd},
        {"/usr/share/fonts/truetype/lato/Lato-Heavy.ttf", SceneStyle::PlateUk, 18, 19, Ground::Lawn},
        {"/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf", SceneStyle::PlateEu, 21, -8, Ground::WallLong},
        {"/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf", SceneStyle::PlateUs, 20, 17, Ground::Lawn},
    };
    int index = 0;
    for (const PlateCase& c : cases) {
        if (const QString why = PrivacyScene::MissingFont(QString::fromLatin1(c.font)); !why.isEmpty())
            KESTREL_GTEST_SKIP_OR_FAIL(why);
        QImage picture = GroundOf(c.ground, quint32(100 + index));
        const QImage plate = PrivacyScene::Plate(c.style, c.height, QString::fromLatin1(c.font));
        const QPointF centre(220 + 60 * (index % 5), 180 + 40 * (index % 4));
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(c.tilt);
        turn.translate(-plate.width() / 2.0, -plate.height() / 2.0);
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(turn);
        p.drawImage(0, 0, plate);
        p.end();
        // A look at the picture: KESTREL_SCREENSHOTS names a folder for it.
        if (const QByteArray keep = qgetenv("KESTREL_SCREENSHOTS"); !keep.isEmpty())
            picture.save(QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("plate-case-%1.png").arg(index)));
        const double band = c.style == SceneStyle::PlateEu ? 0.42 * plate.height() : 0;
        const std::vector<PrivacyFinding> found = finder.Find(picture);
        std::string boxes;
        for (const PrivacyFinding& f : found)
            boxes += " " + std::to_string(int(f.rect.x())) + "," + std::to_string(int(f.rect.y())) + " "
                + std::to_string(int(f.rect.width())) + "x" + std::to_string(int(f.rect.height()));
        const double covered = CoveredShare(plate, band, turn, found);
        EXPECT_GE(covered, 0.99) << "found:" << boxes << "; " << NameOf(c.style) << " plate in " << c.font << ", "
                                 << c.height << " px, turned " << c.tilt << " degrees, on a " << NameOf(c.ground);
        ++index;
    }
}

// Blades of grass and bricks are blobs of one height side by side, as characters are; none of
// them is a plate.
TEST(PlateFinder, FindsNoPlateOnALawnOrAWallOfBricks)
{
    PrivacyFinder finder;
    if (!finder.Ready())
        KESTREL_GTEST_SKIP_OR_FAIL(finder.Error());
    for (const Ground ground : {Ground::Lawn, Ground::WallLong, Ground::WallOnEnd}) {
        for (quint32 seed : {1u, 2u}) {
            const QImage picture = GroundOf(ground, seed);
            if (const QByteArray keep = qgetenv("KESTREL_SCREENSHOTS"); !keep.isEmpty())
                picture.save(QDir(QString::fromLocal8Bit(keep))
                                 .filePath(QStringLiteral("ground-%1-%2.png").arg(int(ground)).arg(seed)));
            int plates = 0;
            for (const PrivacyFinding& f : finder.Find(picture))
                plates += f.kind == PrivacyKind::Plate ? 1 : 0;
            EXPECT_EQ(plates, 0) << NameOf(ground) << ", seed " << seed;
        }
    }
}
