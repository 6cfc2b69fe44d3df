// The blur's measuring set: number plates in six font families, white, yellow and coloured, one and
// two lines, tilted, 20 to 120 pixels high, still and moving, over photographed brick, grass and
// gravel and a drawn car body; faces (the astronaut) from 24 to 160 pixels. None of it is in the
// tests. Each case is a second of 1280x720 at 25 fps, followed by PrivacyTracker with the installed
// finder at the copy's working size and blurred as the copy blurs. Per case: the frames in which a
// character (a plate's column of one character) or the eyes and mouth (a face) keep more than half
// of their detail, and the share of the background left untouched.
//
// --tuning gives a second set of the same kinds in other fonts, texts, places, tilts and motions, to
// shape the finder on, so that this one stays a measure of what it was not shaped on.
//
//   bench_blur_set [--tuning] [--plates cascade|text|both] [--only N] [--save DIR]
#include "privacyblur.h"
#include "privacyfinder.h"
#include "privacytracker.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const QString kData = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/");
constexpr QSize kFrame(1280, 720);
constexpr int kFrames = 25;
// The height frames are shrunk to before the finder sees them: measure scales by 540 / 720 = 0.75,
// so a 1280x720 frame is tracked at 960x540.
constexpr double kWorkingHeight = 540;
// A character keeps more than this share of its edges: it can still be read.
constexpr double kReadable = 0.5;

// Colouring and layout of one plate style: plate() fills with paper, draws border and text in ink,
// reserves a left strip when band is set, and splits the text in two rows when lines is 2.
struct Look {
    const char* name;
    QColor paper, ink;
    bool band;   // a blue band on the left
    int lines;
};

// Indexed by Case::look; cases() walks looks 0 to 4 inside each font, so every font meets every
// style once.
const Look kLooks[] = {
    {"white", QColor(245, 245, 240), QColor(20, 20, 20), true, 1},
    {"yellow", QColor(250, 205, 30), QColor(15, 15, 15), false, 1},
    {"blue", QColor(30, 70, 160), QColor(240, 240, 240), false, 1},
    {"two-line", QColor(240, 240, 235), QColor(25, 25, 25), false, 2},
    {"green", QColor(20, 110, 60), QColor(250, 250, 250), false, 1},
};

struct FontFace {
    const char* name;
    const char* file;
};

// Set in main before cases() is built and read by fontFace, background, plate, place and cases, so
// it stays fixed for the whole run.
bool g_tuning = false;  // --tuning: the set to shape the finder on

// Indexed by Case::font 0 to 5; both lists hold six entries, so one index selects from either set.
const FontFace kMeasuringFonts[] = {
    {"DejaVu Sans Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"Liberation Sans Bold", "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"},
    {"Noto Sans Mono Bold", "/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf"},
    {"FreeSans Bold", "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"},
    {"Lato Heavy", "/usr/share/fonts/truetype/lato/Lato-Heavy.ttf"},
    {"Liberation Sans Narrow Bold", "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf"},
};

const FontFace kTuningFonts[] = {
    {"DejaVu Sans Condensed Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"},
    {"Nimbus Sans Bold", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf"},
    {"Liberation Mono Bold", "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf"},
    {"FreeMono Bold", "/usr/share/fonts/truetype/freefont/FreeMonoBold.ttf"},
    {"Lato Bold", "/usr/share/fonts/truetype/lato/Lato-Bold.ttf"},
    {"Nimbus Sans Narrow Bold", "/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Bold.otf"},
};

// font must be 0 to 5; the entry comes from whichever set g_tuning selects.
const FontFace& fontFace(int font)
{
    return g_tuning ? kTuningFonts[font] : kMeasuringFonts[font];
}

// A plate's text is picked by case index modulo 6; two-line plates split it at the first space.
const char* const kMeasuringTexts[] = {"MQ 7305", "HX-218-ZT", "4TRN 962", "BP 63 WEL", "ZK 1047", "RS 5581 J"};
const char* const kTuningTexts[] = {"KV 4821", "AB 123 CD", "7HJK 204", "LT 88 XPA", "ZX 3306", "NP 4410 Q"};

// One measured object. face selects the astronaut head and leaves look and font unused; height is
// the plate's pixel height or the face's brows-to-chin height; tilt is in degrees as handed to
// QTransform::rotate; moving makes place() drift it.
struct Case {
    bool face = false;
    int look = 0, font = 0, background = 0;
    double height = 40, tilt = 0;
    bool moving = false;
};

// b is 0 to 3, as cases() yields it modulo 4.
QString backgroundName(int b)
{
    static const char* names[] = {"brick", "grass", "gravel", "car body"};
    return QString::fromLatin1(names[b]);
}

QImage background(int b)
{
    QImage picture(kFrame, QImage::Format_RGB888);
    QPainter p(&picture);
    // Indices 0 to 2 tile a photograph over the frame; 3 draws the car body instead.
    if (b < 3) {
        static const char* files[] = {"brick.png", "grass.png", "gravel.png"};
        const QImage tile = QImage(kData + QString::fromLatin1(files[b])).convertToFormat(QImage::Format_RGB888);
        // The tile keeps its aspect ratio and is repeated from the top-left, with the last row and
        // column cut by the frame edge; at 360 px the rows start at 0 and 360 and fill the 720
        // exactly.
        const QImage scaled = tile.scaledToHeight(g_tuning ? 300 : 360, Qt::SmoothTransformation);
        for (int y = 0; y < kFrame.height(); y += scaled.height())
            for (int x = 0; x < kFrame.width(); x += scaled.width())
                p.drawImage(x, y, scaled);
    } else {
        // A car's rear: paint with a sheen, a bumper, lamps.
        QLinearGradient paint(0, 0, 0, kFrame.height());
        paint.setColorAt(0, QColor(70, 90, 120));
        paint.setColorAt(0.45, QColor(150, 170, 200));
        paint.setColorAt(1, QColor(40, 50, 70));
        p.fillRect(picture.rect(), paint);
        p.fillRect(QRect(0, 560, kFrame.width(), 90), QColor(30, 30, 32));
        p.setBrush(QColor(180, 20, 20));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRect(60, 300, 220, 90), 20, 20);
        p.drawRoundedRect(QRect(1000, 300, 220, 90), 20, 20);
    }
    return picture;
}

// Loads a font file once per index and caches its family name, or an empty name when the file
// cannot be added, which main reports as a missing font. The cache is keyed by index alone, which
// holds because g_tuning is fixed before the first call.
QString family(int font)
{
    static std::map<int, QString> families;
    if (!families.count(font)) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontFace(font).file));
        families[font] = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
    }
    return families[font];
}

// The plate, upright, height pixels high; its text's columns (one a character) in plate pixels.
QImage plate(const Case& c, int index, std::vector<QRectF>* columns)
{
    const Look& look = kLooks[c.look];
    // index % 6 picks the text, so cases 6 apart share one.
    const QString text = QString::fromLatin1((g_tuning ? kTuningTexts : kMeasuringTexts)[index % 6]);
    const double h = c.height;
    // Width follows height: a one-line plate is 4.3 times as wide as high (40 px high gives 172
    // px), a two-line one 1.6 times.
    const double w = look.lines == 2 ? h * 1.6 : h * 4.3;
    // Transparent before painting, so the rounded corners let the backdrop show when place() draws
    // the plate.
    QImage image(QSize(int(std::ceil(w)), int(std::ceil(h))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(look.paper);
    // The border grows with the plate, one thirtieth of its height, but never under 1 px.
    p.setPen(QPen(look.ink, std::max(1.0, h / 30)));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 10, h / 10);
    // Text starts 12 % of the height from the left, or 42 % when the band takes the first 32 %.
    double left = h * 0.12;
    if (look.band) {
        p.fillRect(QRectF(1, 1, h * 0.32, h - 2), QColor(20, 60, 170));
        left = h * 0.42;
    }
    QFont font(family(c.font));
    font.setBold(true);
    // For two lines the first row is the text before the first space and the second row is all the
    // rest.
    const QStringList rows = look.lines == 2 ? QStringList{text.section(' ', 0, 0), text.section(' ', 1)} : QStringList{text};
    // Pixel size is 68 % of the height for one row and 36 % for each of two; at 40 px that is 27
    // px against 14 px.
    font.setPixelSize(int(std::lround(h * (look.lines == 2 ? 0.36 : 0.68))));
    p.setFont(font);
    p.setPen(look.ink);
    const QFontMetricsF metrics(font);
    for (int r = 0; r < rows.size(); ++r) {
        // The rows share the middle 90 % of the height, leaving 5 % above and below.
        const double rowHeight = (h * 0.9) / rows.size();
        const double top = h * 0.05 + r * rowHeight;
        const double width = metrics.horizontalAdvance(rows[r]);
        // Centres the row between left and a right margin of a tenth of the height; a row wider
        // than that gap starts at left.
        const double x = left + std::max(0.0, (w - left - h * 0.1 - width) / 2);
        p.drawText(QRectF(x, top, width + 2, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, rows[r]);
        // Steps through the row with each character's advance from the same metrics; spaces and
        // hyphens move on without a column, so only characters are scored, each over the middle 70
        // % of its row.
        double at = x;
        for (const QChar ch : rows[r]) {
            const double advance = metrics.horizontalAdvance(ch);
            if (!ch.isSpace() && ch != u'-')
                columns->emplace_back(at, top + rowHeight * 0.15, advance, rowHeight * 0.7);
            at += advance;
        }
    }
    return image;
}

// One rendered frame, with where the scored parts and the whole object landed after tilt and
// motion.
struct Placed {
    QImage frame;
    std::vector<QPolygonF> parts;  // the characters' (or the eyes' and mouth's) places in the frame
    QRectF whole;                  // the object's box in the frame
};

Placed place(const Case& c, int index, int frame, const QImage& back, const QImage& astronaut)
{
    Placed placed;
    placed.frame = back.copy();
    // Time in seconds at 25 fps; a moving object drifts 90 px right and 12 px down per second, so
    // frame 24 sits about 86 px right of frame 0.
    const double t = frame / 25.0;
    // The start point varies with the case index; the measuring set's centres span x 560 to 720
    // and y 330 to 410.
    const QPointF place = g_tuning ? QPointF(480 + (index % 4) * 60, 300 + (index % 5) * 30)
                                   : QPointF(560 + (index % 5) * 40, 330 + (index % 3) * 40);
    const QPointF centre = place + (c.moving ? QPointF(90 * t, 12 * t) : QPointF());
    QImage object;
    std::vector<QRectF> parts;
    if (c.face) {
        // The astronaut's face (brows to chin 106 px of 512) with its head.
        const QImage head = astronaut.copy(QRect(140, 30, 170, 185));
        // k scales the 106 px reference face to the case height: at 48 px k is about 0.45, and the
        // 170x185 crop becomes 76x83.
        const double k = c.height / 106.0;
        object = head.scaled(QSize(int(170 * k), int(185 * k)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Eyes and mouth in the head's pixels.
        parts = {QRectF((180 - 140) * k, (95 - 30) * k, 40 * k, 20 * k), QRectF((235 - 140) * k, (95 - 30) * k, 40 * k, 20 * k),
                 QRectF((200 - 140) * k, (150 - 30) * k, 50 * k, 20 * k)};
    } else {
        object = plate(c, index, &parts);
    }
    // Translate to the centre, rotate, then shift back by half the object: each point p lands at
    // centre + R(p - half size), so the object turns about its own middle and that middle sits on
    // centre.
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(c.tilt);
    transform.translate(-object.width() / 2.0, -object.height() / 2.0);
    QPainter p(&placed.frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(transform);
    p.drawImage(0, 0, object);
    // The parts go through the same transform so they cover the drawn pixels; whole is the upright
    // box around the rotated object.
    for (const QRectF& part : parts)
        placed.parts.push_back(transform.map(QPolygonF(part)));
    placed.whole = transform.mapRect(QRectF(QPointF(0, 0), QSizeF(object.size())));
    return placed;
}

// Detail of a Grayscale8 area: the mean absolute step to the right-hand and lower neighbours over
// the area clipped to the image, the lower step dropped on the last row.
double edges(const QImage& gray, const QRect& area)
{
    double total = 0;
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(gray.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x < std::min(gray.width() - 1, area.right()); ++x, ++count)
            total += std::abs(int(gray.constScanLine(y)[x + 1]) - int(gray.constScanLine(y)[x]))
                + (y + 1 < gray.height() ? std::abs(int(gray.constScanLine(y + 1)[x]) - int(gray.constScanLine(y)[x])) : 0);
    // An area wholly outside the image gives 0, which measure treats as a part with no detail.
    return count ? total / count : 0;
}

// Results of one case: readable counts frames out of 25, and seconds covers only the tracker's
// feed and finish.
struct Row {
    Case c;
    int readable = 0;
    double untouched = 1;  // least share of the background left untouched, over the frames
    double seconds = 0;
};

QString g_save;  // --save DIR: each case's middle frame, blurred

// All 25 frames are rendered before the clock starts, so the time is the finder and tracker alone;
// blurring and scoring follow per frame.
Row measure(const Case& c, int index, PrivacyFinder& finder, const QImage& astronaut)
{
    Row row{c};
    const QImage back = background(c.background);
    std::vector<Placed> frames;
    for (int f = 0; f < kFrames; ++f)
        frames.push_back(place(c, index, f, back, astronaut));
    const double scale = kWorkingHeight / kFrame.height();
    const auto started = std::chrono::steady_clock::now();
    // Frames are fed at the working size, while Finish gets the full frame size and the boxes it
    // yields are used on full-size frames unchanged.
    PrivacyTracker tracker(finder, scale);
    for (const Placed& f : frames)
        tracker.Feed(PrivacyTracker::Scaled(f.frame, scale));
    const std::vector<PrivacyTrack> tracks = tracker.Finish(kFrame);
    row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Each frame gets the box every track holds for that frame number; a frame no track covers
    // stays sharp, and its parts then count as readable.
    for (int f = 0; f < kFrames; ++f) {
        std::vector<PrivacyBox> boxes;
        for (const PrivacyTrack& t : tracks)
            if (const auto it = t.boxes.find(f); it != t.boxes.end())
                boxes.push_back({t.id, t.kind, it->second, false, false});
        QImage blurred = frames[std::size_t(f)].frame.copy();
        BlurPrivacyBoxes(blurred, boxes);
        // Only the middle frame, number 12, is saved, together with the shrunk picture the finder
        // saw, and its boxes are printed.
        if (!g_save.isEmpty() && f == kFrames / 2) {
            blurred.save(QDir(g_save).filePath(QStringLiteral("case-%1.png").arg(index)));
            PrivacyTracker::Scaled(frames[std::size_t(f)].frame, scale).save(QDir(g_save).filePath(QStringLiteral("case-%1-working.png").arg(index)));
            for (const PrivacyBox& b : boxes)
                std::fprintf(stderr, "case %d frame %d: %s box %.0f,%.0f %.0fx%.0f\n", index, f,
                             b.kind == PrivacyKind::Face ? "face" : "plate", b.rect.x(), b.rect.y(), b.rect.width(),
                             b.rect.height());
        }
        const QImage sharpGray = frames[std::size_t(f)].frame.convertToFormat(QImage::Format_Grayscale8);
        const QImage softGray = blurred.convertToFormat(QImage::Format_Grayscale8);
        bool readable = false;
        // One part is enough: a frame is readable when any part keeps more than half its edge
        // strength, e.g. 20 sharp and 11 blurred, since 11 > 10. Parts with no edges are passed
        // over.
        for (const QPolygonF& part : frames[std::size_t(f)].parts) {
            const QRect area = part.boundingRect().toAlignedRect();
            const double sharp = edges(sharpGray, area);
            if (sharp > 0 && edges(softGray, area) > kReadable * sharp)
                readable = true;
        }
        row.readable += readable ? 1 : 0;
        // The background: what lies outside the object's box, by pixels that changed.
        const QRect object = frames[std::size_t(f)].whole.toAlignedRect().adjusted(-4, -4, 4, 4);
        long long outside = 0, touched = 0;
        // Every second pixel each way, a quarter of the frame, is sampled; a change of more than 2
        // grey levels counts as touched.
        for (int y = 0; y < kFrame.height(); y += 2) {
            const uchar* a = sharpGray.constScanLine(y);
            const uchar* b = softGray.constScanLine(y);
            for (int x = 0; x < kFrame.width(); x += 2) {
                if (object.contains(x, y))
                    continue;
                ++outside;
                touched += std::abs(int(a[x]) - int(b[x])) > 2 ? 1 : 0;
            }
        }
        // Keeps the worst frame: the row reports the smallest untouched share of the 25.
        row.untouched = std::min(row.untouched, outside ? 1.0 - double(touched) / outside : 1.0);
    }
    return row;
}

// Builds 30 plate cases, six fonts times five looks, then 10 face cases, five heights each still
// and moving.
std::vector<Case> cases()
{
    std::vector<Case> list;
    const double heights[] = {20, 24, 32, 48, 80, 120};
    const double tilts[] = {0, -20, 8, 20, -12, 0};
    const double tuningTilts[] = {15, 0, -18, 5, -8, 20};
    // Every font in every look, at a height, tilt, background and motion that turn over.
    int i = 0;
    for (int font = 0; font < 6; ++font)
        for (int look = 0; look < 5; ++look, ++i) {
            Case c;
            c.font = font;
            c.look = look;
            // Height, tilt, background and motion turn over with i so they do not line up with
            // font or look; in the measuring set font 0, look 1 has i = 1, height index 5 (120
            // px), tilt index 2 (+8 degrees), background 1 (grass) and is still.
            c.height = heights[(i * 5 + font + (g_tuning ? 2 : 0)) % 6];
            c.tilt = (g_tuning ? tuningTilts : tilts)[(i + look) % 6];
            c.background = (i + (g_tuning ? 1 : 0)) % 4;
            // The measuring set moves every second plate, the tuning set every third.
            c.moving = (i % (g_tuning ? 3 : 2)) == 0;
            list.push_back(c);
        }
    for (double h : {24.0, 32.0, 48.0, 80.0, 160.0})
        for (bool moving : {false, true}) {
            Case c;
            c.face = true;
            c.height = h;
            c.background = (g_tuning ? int(h) / 8 : int(h)) % 4;
            c.moving = moving;
            list.push_back(c);
        }
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the run need no display; QGuiApplication is still needed for
    // fonts and text painting.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    PrivacyFinder finder;
    // Without a ready finder the run prints the reason and exits 0, counted as skipped, not
    // failed.
    if (!finder.Ready()) {
        std::printf("blur set: skipped, %s\n", finder.Error().c_str());
        return 0;
    }
    const QImage astronaut(kData + "astronaut.png");
    if (astronaut.isNull() || !QFile::exists(kData + "brick.png")) {
        std::printf("blur set: skipped, scikit-image's sample pictures are missing (python3-skimage)\n");
        return 0;
    }
    int only = -1;
    // --tuning is read in its own pass, so it may stand anywhere among the arguments.
    for (int a = 1; a < argc; ++a)
        g_tuning = g_tuning || std::strcmp(argv[a], "--tuning") == 0;
    // Stops one short of the end so every option that takes a value has argv[a + 1]; any --plates
    // word other than text or cascade passes true for both arguments.
    for (int a = 1; a + 1 < argc; ++a) {
        if (std::strcmp(argv[a], "--plates") == 0) {
            const std::string mode = argv[a + 1];
            finder.SetPlateMethods(mode != "text", mode != "cascade");
        } else if (std::strcmp(argv[a], "--save") == 0) {
            g_save = QString::fromLocal8Bit(argv[a + 1]);
        } else if (std::strcmp(argv[a], "--only") == 0) {
            // atoi yields 0 for a word that is no number, which selects case 0.
            only = std::atoi(argv[a + 1]);
        }
    }
    std::printf("| # | what | font | look | over | height px | tilt | moving | readable frames (of %d) | background untouched | seconds |\n",
                kFrames);
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    const std::vector<Case> list = cases();
    int plateFrames = 0, plateReadable = 0, faceFrames = 0, faceReadable = 0;
    double leastUntouched = 1, seconds = 0;
    // i is also the index handed to measure, so --only N rebuilds exactly the case listed as N,
    // with the same text and place.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (only >= 0 && int(i) != only)
            continue;
        const Case& c = list[i];
        // A plate whose font cannot be loaded gets a row saying so, but is neither measured nor
        // counted in the totals.
        if (!c.face && family(c.font).isEmpty()) {
            std::printf("| %zu | plate | %s | missing font | | | | | | | |\n", i, fontFace(c.font).name);
            continue;
        }
        const Row row = measure(c, int(i), finder, astronaut);
        std::printf("| %zu | %s | %s | %s | %s | %.0f | %+.0f | %s | %d | %.1f %% | %.1f |\n", i, c.face ? "face" : "plate",
                    c.face ? "" : fontFace(c.font).name, c.face ? "" : kLooks[c.look].name,
                    qPrintable(backgroundName(c.background)), c.height, c.tilt, c.moving ? "yes" : "no", row.readable,
                    100 * row.untouched, row.seconds);
        std::fflush(stdout);
        // The totals leave out faces under 32 px and plates under 24 px, though their rows are
        // printed; least untouched and seconds take in every measured case.
        if (c.face && c.height >= 32) {
            faceFrames += kFrames;
            faceReadable += row.readable;
        } else if (!c.face && c.height >= 24) {
            plateFrames += kFrames;
            plateReadable += row.readable;
        }
        leastUntouched = std::min(leastUntouched, row.untouched);
        seconds += row.seconds;
    }
    std::printf("\nplates of 24 px or more: %d readable frames of %d; faces of 32 px or more: %d of %d; "
                "background untouched: at least %.1f %%; find and follow: %.1f s\n",
                plateReadable, plateFrames, faceReadable, faceFrames, 100 * leastUntouched, seconds);
    return 0;
}
