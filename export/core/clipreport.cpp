/*
 * Draws the clip report as an A4 PDF into a byte array through QPdfWriter at 300 dpi; every
 * position and size is in millimetres, turned into device units by mm(). Page binds the painter to
 * fonts and to text, rule and paragraph helpers. drawCurves and drawRoute draw the G chart and the
 * route from the report's points. WriteClipReport lays out, top to bottom, the header, the frame
 * with the moment's facts, span and drive, chart and route beside the sources, marks, the exported
 * files, notes, stills and the footer. It keeps a running y and calls room before each block, so a
 * block that would overrun starts a new page.
 */
#include "clipreport.h"

#include "playertexts.h"
#include "uitexttable.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// Paper colours: ink, quiet grey for rules and labels, and the skin's accents used sparingly
// (its cyan for the header bar and the route, the event marks' amber for the moment).
const QColor kInk(0x1c, 0x22, 0x2b);
const QColor kLabel(0x5f, 0x6b, 0x78);
const QColor kRule(0xd5, 0xdb, 0xe1);
const QColor kGrid(0xec, 0xef, 0xf2);
const QColor kAccent(52, 205, 242);
const QColor kAccentInk(0x10, 0x7f, 0x9c);
const QColor kMoment(0xf0, 0xa0, 0x00);
const QColor kPanel(0xf3, 0xf5, 0xf7);
// The strip's curve colours, X darkened: the player draws it white on black.
const QColor kCurveX(0x44, 0x4c, 0x56);
const QColor kCurveY(0x1f, 0xa0, 0x3c);
const QColor kCurveZ(0xd0, 0x2b, 0x2b);
const QColor kStart = kCurveY;
const QColor kEnd = kInk;

// With the writer at this resolution, mm() gives device units: 25.4 mm is 300 units, so the 14 mm
// margin is about 165 units.
constexpr int kDpi = 300;
constexpr double kPageWidthMm = 210;
constexpr double kPageHeightMm = 297;
constexpr double kMarginMm = 14;
// Factor for every mph figure in the report: 100 km/h shows as 62.1 mph.
constexpr double kMphPerKmh = 0.62137;

double mm(double value) { return value * kDpi / 25.4; }
QRectF mmRect(double x, double y, double w, double h) { return QRectF(mm(x), mm(y), mm(w), mm(h)); }

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString sizeText(qint64 bytes)
{
    if (bytes < 10 * 1024)
        return QString::number(bytes) + " B";
    if (bytes < 10 * 1024 * 1024)
        return number(bytes / 1024.0, 1) + " KiB";
    return number(bytes / (1024.0 * 1024.0), 1) + " MiB";
}

// "2024-05-01T12:00:07.000" as "2024-05-01  12:00:07".
QString clockText(const QString& iso)
{
    QString text = iso;
    text.replace('T', "  ");
    // Only a dot after the last colon counts as a fraction; with none, the text comes back with
    // only the T replaced.
    const qsizetype fraction = text.indexOf('.', text.lastIndexOf(':'));
    return fraction > 0 ? text.left(fraction) : text;
}

QString coordinate(double value, char positive, char negative)
{
    // The sign picks the hemisphere letter: -33.5 with 'N' and 'S' gives "33.500000° S".
    return number(std::fabs(value), 6) + QStringLiteral("\u00B0 ") + QLatin1Char(value < 0 ? negative : positive);
}

// The texts of the report; those the UI table holds follow the language, the rest are English.
struct Texts {
    QString videoFile, fileName, event, speed, timeZone;
    // language is the index passed to UiTextIn and PlayerTextIn.
    explicit Texts(int language)
    {
        // The table's labels may end in a colon; the report sets its own.
        auto pick = [&](int id, const char* english) {
            // Trims the text and strips trailing ASCII and full-width colons; "Video file:"
            // becomes "Video file". An empty result falls back to the English text.
            QString text = UiTextIn(language, id).trimmed();
            while (text.endsWith(':') || text.endsWith(QChar(0xFF1A)))
                text.chop(1);
            return text.isEmpty() ? QString::fromUtf8(english) : text.trimmed();
        };
        videoFile = pick(kTextVideoFile, "Video file");
        fileName = pick(kTextFileName, "File name");
        event = pick(kTextEvent, "Event");
        timeZone = pick(kTextTimeZone, "Time zone");
        // Speed comes from the player's table rather than the UI table, and falls back to "Speed"
        // when that is empty.
        speed = PlayerTextIn(language, kPlayerTextSpeed);
        if (speed.isEmpty())
            speed = "Speed";
    }
};

// Holds a reference to a painter that has already begun on the writer, and must not outlive it.
// Positions and widths are in mm, font sizes in points.
class Page {
public:
    explicit Page(QPainter& painter) : p(painter) {}

    QFont font(double points, bool bold = false) const
    {
        QFont f("Liberation Sans");
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }
    QFont mono(double points) const
    {
        // Starts from the system's fixed-pitch font before asking for Liberation Mono; used for
        // the SHA-256 sums.
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setFamily("Liberation Mono");
        f.setPointSizeF(points);
        return f;
    }
    // f made smaller, down to smallest points, until s fits on one line w mm wide.
    QFont fitting(const QString& s, QFont f, double w, double smallest)
    {
        // Measures against the painter's device, so widths match the PDF's resolution. Shrinks in
        // 0.25 pt steps: from 7 pt to 6 pt takes at most four steps.
        while (f.pointSizeF() > smallest && QFontMetricsF(f, p.device()).horizontalAdvance(s) > mm(w))
            f.setPointSizeF(std::max(smallest, f.pointSizeF() - 0.25));
        return f;
    }
    // What a file is, in the table's left column w mm wide: one line in smaller type where that
    // keeps it whole, else wrapped over the h mm beside the file's name and hash.
    void roleText(double x, double y, const QString& s, double w, double h)
    {
        // Tried at 7 pt, shrinking to 6 pt; only a text still too wide at 6 pt wraps over the h mm
        // beside it.
        const QFont f = fitting(s, font(7), w, 6);
        if (QFontMetricsF(f, p.device()).horizontalAdvance(s) <= mm(w)) {
            text(x, y, s, f, kLabel, Qt::AlignLeft | Qt::AlignTop, w, 4);
            return;
        }
        text(x, y, s, f, kLabel, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, w, h);
    }
    // Text in a box of w x h mm at (x, y); one line is cut short with "…" when it does not fit.
    void text(double x, double y, const QString& s, const QFont& f, const QColor& c,
              int align = Qt::AlignLeft | Qt::AlignTop, double w = 180, double h = 10)
    {
        p.setFont(f);
        p.setPen(c);
        QRectF box = mmRect(x, y, w, h);
        // A right-aligned text takes x as its box's right edge, so columns of sizes line up on one
        // edge.
        if (align & Qt::AlignRight)
            box.moveRight(mm(x));
        // Eliding in the middle keeps both ends of a long name or hash visible. Wrapped text is
        // never elided.
        const QString shown = (align & Qt::TextWordWrap) ? s : QFontMetricsF(f, p.device()).elidedText(s, Qt::ElideMiddle, box.width());
        p.drawText(box, align, shown);
    }
    // The height in mm that paragraph would take.
    double paragraphHeight(const QString& s, const QFont& f, double w)
    {
        p.setFont(f);
        // Measures in a box 40 mm tall, the same box paragraph() draws in, so the height matches
        // what paragraph will use.
        return p.boundingRect(mmRect(0, 0, w, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, s).height() / mm(1);
    }
    // Text wrapped over as many lines as it needs, w mm wide at (x, y); the height it took, in mm.
    double paragraph(double x, double y, const QString& s, const QFont& f, const QColor& c, double w)
    {
        p.setFont(f);
        p.setPen(c);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        const QRectF box = mmRect(x, y, w, 40);
        // The bounding rect gives the height the wrapped text really used, which the caller adds
        // to its y.
        const QRectF used = p.boundingRect(box, flags, s);
        p.drawText(box, flags, s);
        return used.height() / mm(1);
    }
    void rule(double x, double y, double w, const QColor& c = kRule, double widthMm = 0.25)
    {
        p.setPen(QPen(c, mm(widthMm)));
        p.drawLine(QPointF(mm(x), mm(y)), QPointF(mm(x + w), mm(y)));
    }
    // The height in mm that s takes wrapped into a box w mm wide.
    double wrappedHeight(const QString& s, const QFont& f, double w) const
    {
        // Uses font metrics alone, leaving the painter's state untouched; the 1000 mm box keeps
        // the height from being capped.
        const QRectF box = QFontMetricsF(f, p.device()).boundingRect(mmRect(0, 0, w, 1000), Qt::TextWordWrap, s);
        return box.height() / mm(1);
    }
    void sectionTitle(double x, double y, const QString& s)
    {
        // Section titles are set in upper case, bold and in the label grey.
        text(x, y, s.toUpper(), font(7.5, true), kLabel, Qt::AlignLeft | Qt::AlignTop, 90, 5);
    }

    QPainter& p;
};

// A round step for grid lines so that labels stand at least minGap apart over range.
double gridStep(double range, double length, double minGap)
{
    // Returns the first step in the list whose lines stand at least minGap device units apart.
    // Example: 3 g over a 37 mm chart (437 units) with minGap 4.5 mm (53 units): 0.25 gives 36
    // units, too close; 0.5 gives 73, so 0.5.
    static const double kSteps[] = {0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 20, 30, 60, 120, 300, 600};
    for (double step : kSteps) {
        if (length * step / std::max(range, 1e-9) >= minGap)
            return step;
    }
    // Past the largest listed step, it doubles from 1000 until the spacing is wide enough.
    double step = 1000;
    while (length * step / range < minGap)
        step *= 2;
    return step;
}

// Grid, curves and the moment's mark of the span's G values.
void drawCurves(Page& page, const ClipReportData& data, const QRectF& area)
{
    QPainter& p = page.p;
    p.save();
    p.setPen(QPen(kRule, mm(0.2)));
    p.setBrush(Qt::white);
    p.drawRect(area);
    const auto& pts = data.points;
    // Starts at ±1 g, so even a flat or empty span shows a chart from -1 to 1 g.
    double low = -1.0, high = 1.0;
    for (const ClipReportPoint& s : pts) {
        for (double v : {s.x, s.y, s.z}) {
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
    }
    const double gStep = gridStep(high - low, area.height(), mm(4.5));
    // Rounds the range out to whole steps, so the top and bottom edges are grid lines: -1.2 to 1.0
    // with a step of 0.5 becomes -1.5 to 1.0.
    low = std::floor(low / gStep) * gStep;
    high = std::ceil(high / gStep) * gStep;
    // With fewer than two points the time axis is one second from t0, so xOf never divides by
    // zero.
    const double t0 = pts.empty() ? data.from : pts.front().seconds;
    const double t1 = pts.size() < 2 ? t0 + 1 : pts.back().seconds;
    auto xOf = [&](double t) { return area.left() + (t - t0) / (t1 - t0) * area.width(); };
    auto yOf = [&](double v) { return area.bottom() - (v - low) / (high - low) * area.height(); };

    // Horizontal grid, labelled left of the chart; the labels stand at least 4.5 mm apart, so
    // they never touch each other, and the time labels sit below the chart, clear of them.
    p.setFont(page.font(6));
    // The small tolerance keeps the last grid line from being lost to the rounding of repeated
    // additions.
    for (double g = low; g <= high + gStep * 1e-6; g += gStep) {
        const double y = yOf(g);
        // The zero line is drawn darker and thicker than the others.
        const bool zero = std::fabs(g) < gStep * 1e-6;
        p.setPen(QPen(zero ? kRule : kGrid, mm(zero ? 0.3 : 0.15)));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(kLabel);
        p.drawText(QRectF(area.left() - mm(13), y - mm(1.8), mm(12), mm(3.6)), Qt::AlignRight | Qt::AlignVCenter,
                   (zero ? QString("0") : number(g, gStep < 1 ? 2 : 0)) + " g");
    }
    const double tStep = gridStep(t1 - t0, area.width(), mm(14));
    // The first time line falls on the first multiple of the step at or after the first point.
    for (double t = std::ceil(t0 / tStep) * tStep; t <= t1 + 1e-9; t += tStep) {
        const double x = xOf(t);
        p.setPen(QPen(kGrid, mm(0.15)));
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        // A label that would stick out of the chart's ends is left out.
        if (x - mm(6) < area.left() - mm(0.5) || x + mm(6) > area.right() + mm(0.5))
            continue;
        p.setPen(kLabel);
        p.drawText(QRectF(x - mm(6), area.bottom() + mm(1), mm(12), mm(3.5)), Qt::AlignHCenter | Qt::AlignTop,
                   number(t, tStep < 1 ? 1 : 0) + " s");
    }
    // Clipping keeps the curves, but not the labels, inside the chart's box.
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing);
    const struct {
        double ClipReportPoint::*value;
        QColor colour;
    } curves[] = {{&ClipReportPoint::x, kCurveX}, {&ClipReportPoint::y, kCurveY}, {&ClipReportPoint::z, kCurveZ}};
    for (const auto& curve : curves) {
        QPainterPath path;
        bool open = false;
        for (const ClipReportPoint& s : pts) {
            const double v = s.*curve.value;
            // A missing value breaks the curve, so a gap shows instead of a line drawn across
            // missing samples.
            if (!std::isfinite(v)) {
                open = false;
                continue;
            }
            const QPointF at(xOf(s.seconds), yOf(v));
            if (open)
                path.lineTo(at);
            else
                path.moveTo(at);
            open = true;
        }
        p.setPen(QPen(curve.colour, mm(0.35)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    // momentIndex indexes points; a value outside them draws no moment line.
    if (data.momentIndex >= 0 && data.momentIndex < int(pts.size())) {
        const double x = xOf(pts[data.momentIndex].seconds);
        p.setPen(QPen(kMoment, mm(0.5), Qt::DashLine));
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    p.restore();
    // Legend above the chart's right end.
    double lx = area.right() / mm(1) - 58;
    const double ly = area.top() / mm(1) - 5;
    for (const auto& [name, colour] : {std::pair{"X", kCurveX}, {"Y", kCurveY}, {"Z", kCurveZ}}) {
        p.setPen(QPen(colour, mm(0.6)));
        p.drawLine(QPointF(mm(lx), mm(ly + 1.7)), QPointF(mm(lx + 4), mm(ly + 1.7)));
        page.text(lx + 5, ly, name, page.font(7), kInk, Qt::AlignLeft | Qt::AlignTop, 8, 4);
        lx += 10;
    }
    p.setPen(QPen(kMoment, mm(0.5), Qt::DashLine));
    p.drawLine(QPointF(mm(lx), mm(ly + 1.7)), QPointF(mm(lx + 4), mm(ly + 1.7)));
    page.text(lx + 5, ly, "moment", page.font(7), kInk, Qt::AlignLeft | Qt::AlignTop, 20, 4);
}

void marker(QPainter& p, QPointF at, const QColor& colour, double radiusMm)
{
    p.setPen(QPen(Qt::white, mm(0.3)));
    p.setBrush(colour);
    p.drawEllipse(at, mm(radiusMm), mm(radiusMm));
}

// The span's route, fitted into area with a local equirectangular scale; its marks (start, end,
// the moment) and the scale bar are explained under the box.
void drawRoute(Page& page, const ClipReportData& data, const QRectF& area)
{
    QPainter& p = page.p;
    p.save();
    p.setPen(QPen(kRule, mm(0.2)));
    p.setBrush(QColor(0xf7, 0xf9, 0xfa));
    p.drawRect(area);
    // Only points with a GPS fix take part in the route and in its bounds.
    std::vector<const ClipReportPoint*> fixes;
    for (const ClipReportPoint& s : data.points)
        if (s.hasFix)
            fixes.push_back(&s);
    if (fixes.empty()) {
        p.restore();
        page.text(area.left() / mm(1), area.center().y() / mm(1) - 2, "No GPS position in this span", page.font(7),
                  kLabel, Qt::AlignHCenter | Qt::AlignTop, area.width() / mm(1), 5);
        return;
    }
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    for (const auto* s : fixes) {
        minLat = std::min(minLat, s->latitude);
        maxLat = std::max(maxLat, s->latitude);
        minLon = std::min(minLon, s->longitude);
        maxLon = std::max(maxLon, s->longitude);
    }
    // Longitude degrees are shrunk by the cosine of the mid-latitude so that east-west and
    // north-south share one scale; at 60° a degree of longitude counts half.
    const double cosLat = std::cos((minLat + maxLat) / 2 * M_PI / 180);
    // The 1e-5 degree floor keeps a route standing on one spot from giving an infinite scale.
    const double spanX = std::max((maxLon - minLon) * cosLat, 1e-5);
    const double spanY = std::max(maxLat - minLat, 1e-5);
    const QRectF inner = area.adjusted(mm(5), mm(5), -mm(5), -mm(5));
    // One scale for both axes, the smaller of the two, so the whole route fits in the box 5 mm
    // inside its edge, centred.
    const double scale = std::min(inner.width() / spanX, inner.height() / spanY);
    const QPointF centre = inner.center();
    auto at = [&](const ClipReportPoint* s) {
        return QPointF(centre.x() + ((s->longitude - (minLon + maxLon) / 2) * cosLat) * scale,
                       centre.y() - (s->latitude - (minLat + maxLat) / 2) * scale);
    };
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(at(fixes.front()));
    for (std::size_t i = 1; i < fixes.size(); ++i)
        path.lineTo(at(fixes[i]));
    p.setPen(QPen(kAccentInk, mm(0.7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    marker(p, at(fixes.front()), kStart, 1.2);
    marker(p, at(fixes.back()), kEnd, 1.2);
    const bool momentShown =
        data.momentIndex >= 0 && data.momentIndex < int(data.points.size()) && data.points[data.momentIndex].hasFix;
    if (momentShown)
        marker(p, at(&data.points[data.momentIndex]), kMoment, 1.6);
    // Scale bar: a round distance near a quarter of the box.
    const double metresPerUnit = 111320.0;  // per degree of latitude
    // The box's width in units divided by scale gives degrees of latitude, and each degree is
    // about 111320 m.
    const double boxMetres = inner.width() / scale * metresPerUnit;
    double bar = 1;
    // Picks the largest 1, 2 or 5 times a power of ten that is at most a quarter of the box. For a
    // 1800 m box the limit is 450 m: 100 grows to neither 500 nor 1000, but 200 fits.
    while (bar * 10 <= boxMetres / 4)
        bar *= 10;
    if (bar * 5 <= boxMetres / 4)
        bar *= 5;
    else if (bar * 2 <= boxMetres / 4)
        bar *= 2;
    const double barWidth = bar / metresPerUnit * scale;
    // Under the box, where the route cannot cover it.
    const QPointF b0(area.left(), area.bottom() + mm(2.5));
    p.setPen(QPen(kInk, mm(0.35)));
    p.drawLine(b0, b0 + QPointF(barWidth, 0));
    p.drawLine(b0 + QPointF(0, -mm(0.8)), b0 + QPointF(0, mm(0.8)));
    p.drawLine(b0 + QPointF(barWidth, -mm(0.8)), b0 + QPointF(barWidth, mm(0.8)));
    // The legend of the marks, on the line under the scale bar.
    double lx = area.left() / mm(1);
    const double ly = area.bottom() / mm(1) + 4.6;
    const struct {
        QColor colour;
        const char* name;
        bool shown;
    } marks[] = {{kStart, "start", true}, {kEnd, "end", true}, {kMoment, "moment", momentShown}};
    for (const auto& mark : marks) {
        if (!mark.shown)
            continue;
        marker(p, QPointF(mm(lx + 1.2), mm(ly + 1.6)), mark.colour, 1.1);
        page.text(lx + 3, ly, mark.name, page.font(6.5), kInk, Qt::AlignLeft | Qt::AlignTop, 14, 4);
        // "moment" is the longest name, so it takes 16 mm of the row; the others take 11 mm.
        lx += mark.name == std::string("moment") ? 16 : 11;
    }
    p.restore();
    page.text((b0.x() + barWidth) / mm(1) + 1.5, b0.y() / mm(1) - 1.6,
              bar >= 1000 ? number(bar / 1000, 0) + " km" : number(bar, 0) + " m", page.font(6), kInk,
              Qt::AlignLeft | Qt::AlignTop, 20, 4);
}

// "9 min 12 s", "1 h 02 min".
QString durationText(double seconds)
{
    // Rounds to whole seconds first; above an hour the seconds are dropped: 3725 s gives "1 h 02
    // min".
    const long long total = std::llround(std::max(0.0, seconds));
    if (total >= 3600)
        return QString("%1 h %2 min").arg(total / 3600).arg((total % 3600) / 60, 2, 10, QLatin1Char('0'));
    if (total >= 60)
        return QString("%1 min %2 s").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
    return QString("%1 s").arg(total);
}

// The drive in one line: "3 recordings from 2026-05-01 12:00:00 · 9 min 12 s · 4.2 km · top speed
// 87 km/h (54 mph) · 2 G-sensor events".
QString driveText(const ClipReportDrive& drive)
{
    QStringList parts;
    // The count and the duration always appear; distance, top speed and events appear only when
    // they are zero or more.
    QString first = QString::number(drive.recordings) + (drive.recordings == 1 ? " recording" : " recordings");
    if (!drive.start.isEmpty())
        first += " from " + clockText(drive.start);
    parts << first << durationText(drive.durationSeconds);
    if (drive.distanceKm >= 0)
        parts << number(drive.distanceKm, 1) + " km";
    if (drive.topSpeedKmh >= 0)
        parts << "top speed " + number(drive.topSpeedKmh, 0) + " km/h (" + number(drive.topSpeedKmh * kMphPerKmh, 0)
                + " mph)";
    if (drive.events >= 0)
        parts << QString::number(drive.events) + (drive.events == 1 ? " G-sensor event" : " G-sensor events");
    return parts.join(QStringLiteral("   \u00B7   "));
}

}  // namespace

QString FormatSeconds(double seconds)
{
    // One decimal for every seconds figure in the report: 12.04 shows as "12.0".
    return QString::number(seconds, 'f', 1);
}

bool WriteClipReport(const ClipReportData& data, QByteArray* pdf, std::string* error)
{
    // The writer streams the PDF into the caller's array through this buffer; the array is only
    // checked once the painter has ended.
    QBuffer buffer(pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDpi);
    // Zero margins, so every position below is measured in mm from the page's top-left corner.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle("Clip report " + data.clipName);
    writer.setCreator("kestrelexport " + data.programVersion);
    QPainter painter;
    // If the painter cannot begin, nothing is drawn and the caller gets an error sentence.
    if (!painter.begin(&writer)) {
        *error = "The report cannot be drawn.";
        return false;
    }
    Page page(painter);
    const Texts texts(data.language);
    const double left = kMarginMm;
    const double width = kPageWidthMm - 2 * kMarginMm;
    // Every page ends with the same note; what does not fit above it goes on onto a new page.
    const double footer = kPageHeightMm - kMarginMm + 1;
    const auto drawFooter = [&] {
        page.rule(left, footer - 7, width);
        page.text(left, footer - 5.8,
                  "The evidence clip holds the camera's own bytes of the span, cut without re-encoding, beginning at "
                  "the key frame at or before the span's start. A phone copy is re-encoded with the readouts drawn on "
                  "the picture, for viewing only. SHA-256 sums let anyone check that the files are unchanged "
                  "(sha256sum FILE).",
                  page.font(6.5), kLabel, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, width, 9);
    };
    // Whether height mm more fit on the page at y; if not, a new page, and y at its top.
    const auto room = [&](double& at, double height) {
        // Content must end by footer - 9 (275 mm), 2 mm above the note's rule. On overflow it
        // draws this page's footer, opens a page with the accent bar and a "(continued)" header,
        // and sets y to 13. It returns false so the caller can repeat a table header or widen a
        // column.
        if (at + height <= footer - 9)
            return true;
        drawFooter();
        writer.newPage();
        painter.fillRect(mmRect(0, 0, kPageWidthMm, 3), kAccent);
        page.text(left, 6, data.clipName + "  (continued)", page.font(8), kLabel, Qt::AlignLeft | Qt::AlignTop, width,
                  5);
        at = 13;
        return false;
    };

    // Header: an accent bar, the title, the clip's name, when and with what it was exported,
    // and below the rule who made it on which computer.
    painter.fillRect(mmRect(0, 0, kPageWidthMm, 3), kAccent);
    page.text(left, 8, "Clip report", page.font(19, true), kInk, Qt::AlignLeft | Qt::AlignTop, 110, 9);
    page.text(left, 17.5, data.clipName, page.font(10), kLabel, Qt::AlignLeft | Qt::AlignTop, 110, 5);
    page.text(left + width, 9, "Exported " + data.exportTime.toString("yyyy-MM-dd HH:mm:ss t"), page.font(8), kLabel,
              Qt::AlignRight | Qt::AlignTop, 80, 5);
    page.text(left + width, 13.5, "kestrelexport " + data.programVersion, page.font(8), kLabel,
              Qt::AlignRight | Qt::AlignTop, 80, 5);
    page.rule(left, 23.5, width, kInk, 0.4);
    QStringList who;
    if (!data.examiner.isEmpty())
        who << "Examiner: " + data.examiner;
    who << "Account: " + data.user << "Computer: " + data.computer;
    page.text(left, 24.8, who.join("   \u00B7   "), page.font(7.5), kInk, Qt::AlignLeft | Qt::AlignTop, width, 4.5);
    page.rule(left, 29.5, width);

    // Frame, and beside it the moment's facts: what, when, where.
    double y = 32;
    // With other cameras the front's frame gives up a third of its width, so their row under it
    // keeps the page's height.
    const double frameWidth = data.channels.empty() ? 104 : 76;
    double frameHeight = 78;
    if (!data.frame.isNull())
        frameHeight = std::min(84.0, frameWidth * data.frame.height() / std::max(1, data.frame.width()));
    const QRectF frameBox = mmRect(left, y, frameWidth, frameHeight);
    if (!data.frame.isNull()) {
        painter.drawImage(frameBox, data.frame);
    } else {
        painter.fillRect(frameBox, QColor(0xf0, 0xf2, 0xf4));
        page.text(left, y + frameHeight / 2 - 2, "The frame could not be decoded", page.font(8), kLabel,
                  Qt::AlignHCenter | Qt::AlignTop, frameWidth, 5);
    }
    painter.setPen(QPen(kRule, mm(0.2)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frameBox);
    page.text(left, y + frameHeight + 1, "Frame at " + FormatSeconds(data.momentSeconds) + " s of " + data.recordingName,
              page.font(6.5), kLabel, Qt::AlignLeft | Qt::AlignTop, frameWidth, 4);
    // The other cameras at the same moment, in a row under the front's frame.
    double leftColumn = frameHeight + 6.5;
    if (!data.channels.empty()) {
        const int n = int(data.channels.size());
        const double gap = 3;
        // Each thumbnail takes an equal share of the frame's width less the 3 mm gaps, but never
        // more than half. Two cameras under a 76 mm frame get 36.5 mm each.
        const double tw = std::min(frameWidth / 2, (frameWidth - gap * (n - 1)) / n);
        const double ty = y + frameHeight + 6;
        double th = 0;
        for (const ClipReportChannel& c : data.channels)
            if (!c.frame.isNull())
                th = std::max(th, std::min(tw, tw * c.frame.height() / std::max(1, c.frame.width())));
        if (th <= 0)
            th = tw * 9 / 16;
        for (int i = 0; i < n; ++i) {
            const ClipReportChannel& c = data.channels[std::size_t(i)];
            const double tx = left + i * (tw + gap);
            const QRectF box = mmRect(tx, ty, tw, th);
            if (!c.frame.isNull()) {
                // In its own proportions, centred in the box.
                const QSizeF fitted = QSizeF(c.frame.size()).scaled(box.size(), Qt::KeepAspectRatio);
                painter.fillRect(box, QColor(0x10, 0x12, 0x16));
                painter.drawImage(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                                  c.frame);
            } else {
                painter.fillRect(box, QColor(0xf0, 0xf2, 0xf4));
                page.text(tx, ty + th / 2 - 2, c.why, page.font(6.5), kLabel, Qt::AlignHCenter | Qt::AlignTop, tw, 4);
            }
            painter.setPen(QPen(kRule, mm(0.2)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            const QString word = c.word.isEmpty() ? QString("Camera") : c.word.left(1).toUpper() + c.word.mid(1);
            // A negative time means the camera's recording had not yet begun at the moment.
            page.text(tx, ty + th + 1, word + (c.seconds >= 0 ? " at " + FormatSeconds(c.seconds) + " s of its recording"
                                                               : QString(" before its recording began")),
                      page.font(6.5), kLabel, Qt::AlignLeft | Qt::AlignTop, tw, 4);
        }
        leftColumn = frameHeight + 6 + th + 6;
    }

    // The facts column starts 7 mm right of the frame and takes the rest of the width.
    const double fx = left + frameWidth + 7;
    const double fw = width - frameWidth - 7;
    double fy = y;
    painter.fillRect(mmRect(fx, fy, 1.2, 9), kMoment);
    page.text(fx + 3, fy, data.momentTitle, page.font(10.5, true), kInk, Qt::AlignLeft | Qt::AlignTop, fw - 3, 6);
    page.text(fx + 3, fy + 5,
              "at " + FormatSeconds(data.momentSeconds) + " s of "
                  + (data.spanPieces.isEmpty() ? QString("the recording") : data.recordingName),
              page.font(8), kLabel, Qt::AlignLeft | Qt::AlignTop, fw - 3, 5);
    fy += 13;
    // Each fact is a grey label, a bold value and an optional small line under it. It then moves
    // fy down 10 mm, or 13.5 mm with the extra line, and draws a rule.
    auto fact = [&](const QString& label, const QString& value, const QString& value2 = QString()) {
        page.text(fx, fy, label, page.font(7), kLabel, Qt::AlignLeft | Qt::AlignTop, fw, 4);
        page.text(fx, fy + 3.6, value, page.font(9.5, true), kInk, Qt::AlignLeft | Qt::AlignTop, fw, 5);
        if (!value2.isEmpty())
            page.text(fx, fy + 8.2, value2, page.font(7), kLabel, Qt::AlignLeft | Qt::AlignTop, fw, 4);
        fy += value2.isEmpty() ? 10 : 13.5;
        page.rule(fx, fy - 1.5, fw);
    };
    // momentIndex is checked here, once, before any access to points by it below.
    const bool haveMoment = data.momentIndex >= 0 && data.momentIndex < int(data.points.size());
    if (!data.incidentClock.isEmpty()) {
        QString zone = data.clockIsUtc ? QString("UTC") : QString("the camera's clock");
        // On the camera's own clock, the time-zone note is added, or the text says that none was
        // recorded.
        if (!data.clockIsUtc)
            zone += data.timeZoneNote.isEmpty() ? QString(", time zone not recorded")
                                                : QStringLiteral("   \u00B7   ") + texts.timeZone + " " + data.timeZoneNote;
        fact("Date and time of the incident", clockText(data.incidentClock), zone);
    } else {
        fact("Date and time of the incident", "not recorded");
    }
    if (haveMoment && data.points[data.momentIndex].hasFix) {
        const ClipReportPoint& m = data.points[data.momentIndex];
        fact("Place", coordinate(m.latitude, 'N', 'S') + "   " + coordinate(m.longitude, 'E', 'W'),
             number(m.latitude, 6) + ", " + number(m.longitude, 6) + " (decimal degrees)");
    } else {
        fact("Place", data.hasTelemetry ? "no GPS fix at this moment" : "not recorded");
    }
    if (haveMoment) {
        const ClipReportPoint& m = data.points[data.momentIndex];
        // The speed range runs over every point of the span, with or without a fix.
        double lo = 1e300, hi = -1e300;
        for (const ClipReportPoint& s : data.points) {
            lo = std::min(lo, s.speedKmh);
            hi = std::max(hi, s.speedKmh);
        }
        fact(texts.speed, number(m.speedKmh, 1) + " km/h   " + number(m.speedKmh * kMphPerKmh, 1) + " mph",
             "over the span " + number(lo, 1) + " to " + number(hi, 1) + " km/h (" + number(lo * kMphPerKmh, 1)
                 + " to " + number(hi * kMphPerKmh, 1) + " mph)");
        fact("G  (X / Y / Z)", number(m.x, 2) + " / " + number(m.y, 2) + " / " + number(m.z, 2) + " g");
    } else {
        fact(texts.speed, data.hasTelemetry ? "no telemetry at this moment" : "not recorded");
    }
    fact("Span", FormatSeconds(data.from) + " s \u2013 " + FormatSeconds(data.to) + " s "
                     + (data.spanPieces.isEmpty() ? QString("of the recording")
                                                  : "across " + QString::number(data.spanPieces.size()) + " recordings"),
         data.cutStart < data.from - 0.05
             ? "video from " + FormatSeconds(data.cutStart) + " s (key frame, " + FormatSeconds(data.from - data.cutStart)
                 + " s early)"
             : "video from " + FormatSeconds(data.cutStart) + " s (key frame)");

    // y moves below whichever column, frame or facts, reaches lower.
    y += std::max(leftColumn, fy - y + 1.5);
    // A span across recordings, and the drive it belongs to: which recordings, their shares, the
    // span on the camera's clock and the drive's sums.
    if (!data.spanPieces.isEmpty() || data.drive.recordings > 0) {
        page.sectionTitle(left, y, data.spanPieces.isEmpty() ? "Drive" : "Span and drive");
        y += 5;
        const auto line = [&](const QString& label, const QString& value) {
            // Each row is as tall as its wrapped value, at least 4.5 mm; labels sit in a 28 mm
            // column.
            const double height = std::max(4.5, page.wrappedHeight(value, page.font(7.5), width - 29) + 1);
            page.text(left, y, label, page.font(7), kLabel, Qt::AlignLeft | Qt::AlignTop, 28, 4);
            page.text(left + 29, y, value, page.font(7.5), kInk, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      width - 29, height);
            y += height;
        };
        if (!data.spanPieces.isEmpty()) {
            line("Recordings", data.spanPieces.join(QStringLiteral("  \u2192  ")));
            line("Evidence", data.joinNote.isEmpty()
                                 ? QString("one clip, each recording's share stream-copied after the one before")
                                 : data.joinNote);
            if (!data.gapNote.isEmpty())
                line("Gaps", data.gapNote);
        }
        if (!data.spanClockFrom.isEmpty())
            line(data.clockIsUtc ? "Span (UTC)" : "Span (camera clock)",
                 clockText(data.spanClockFrom) + QStringLiteral("  \u2013  ") + clockText(data.spanClockTo));
        if (data.drive.recordings > 0)
            line("Drive", driveText(data.drive));
        page.rule(left, y + 0.5, width);
        y += 3;
    }
    // With telemetry the sources stand to the right of the 52 mm route box, 7 mm clear of it.
    const double sx = left + 59;
    const double sw = width - 59;
    if (data.hasTelemetry) {
        // G curves of the span.
        room(y, 6 + 37 + 7);
        page.sectionTitle(left, y, "G-sensor over the span");
        drawCurves(page, data, mmRect(left + 13, y + 6, width - 13, 37));
        y += 6 + 37 + 7;
        // The route block needs 5 mm of title, the 48 mm box and 10 mm for the scale bar and
        // legend under it.
        room(y, 5 + 48 + 10);
        page.sectionTitle(left, y, "Route");
        drawRoute(page, data, mmRect(left, y + 5, 52, 48));
    } else {
        // Without telemetry a panel stands in for chart and route, and the sources take the whole
        // width.
        painter.fillRect(mmRect(left, y, width, 14), kPanel);
        page.text(left + 4, y + 2.5, "No telemetry was recorded for this recording", page.font(9.5, true), kInk,
                  Qt::AlignLeft | Qt::AlignTop, width - 8, 5);
        page.text(left + 4, y + 7.8, "No G-sensor curves, speeds, positions or route exist for it; the clip and "
                                     "the hashes below stand on their own.",
                  page.font(7.5), kLabel, Qt::AlignLeft | Qt::AlignTop, width - 8, 4.5);
        y += 19;
    }

    // The sources: the recording, its log and the camera's settings, and the card folder.
    const double sy = y;
    page.sectionTitle(data.hasTelemetry ? sx : left, sy,
                      data.spanPieces.isEmpty() ? "Source recording" : "Source recordings");
    double ty = sy + 5;
    bool brokeSources = false;
    double srcX = data.hasTelemetry ? sx : left;
    double srcW = data.hasTelemetry ? sw : width;
    for (const ClipReportFile& f : data.sources) {
        // On a new page the list goes on across the page's width.
        if (!room(ty, 9.5)) {
            srcX = left;
            srcW = width;
            brokeSources = true;
        }
        // A camera's name is what tells the sources apart: whole, on two lines where one is too short.
        page.roleText(srcX, ty, f.role, 22, 8.5);
        page.text(srcX + 23, ty, f.name, page.font(8.5, true), kInk, Qt::AlignLeft | Qt::AlignTop, srcW - 45, 4.5);
        page.text(srcX + srcW, ty, sizeText(f.size), page.font(7.5), kInk, Qt::AlignRight | Qt::AlignTop, 22, 4);
        page.text(srcX + 23, ty + 4.1, f.sha256, page.mono(6.2), kInk, Qt::AlignLeft | Qt::AlignTop, srcW - 23, 4);
        ty += 9.5;
        page.rule(srcX, ty - 1.6, srcW);
    }
    page.text(srcX, ty, "Card folder", page.font(7), kLabel, Qt::AlignLeft | Qt::AlignTop, 22, 4);
    page.text(srcX + 23, ty, data.cardFolder, page.font(7.5), kInk, Qt::AlignLeft | Qt::AlignTop, srcW - 23, 4);
    ty += 5;
    // Without a break, y moves below the lower of the route block and the list; after a break, or
    // without telemetry, it moves just below the list.
    y = data.hasTelemetry && !brokeSources ? std::max(y + 5 + 48 + 10, ty + 3) : ty + 4;

    // The user's marks in the span: when on the clip and on the camera's clock, where, and the note.
    if (!data.marks.empty()) {
        // Asks for room for the title, the header and one row, so the header is never left alone
        // at the foot of a page.
        room(y, 5 + 5.7 + 4.8);
        page.sectionTitle(left, y, "Marks");
        y += 5;
        page.text(left + 1, y, "Clip", page.font(7, true), kLabel, Qt::AlignLeft | Qt::AlignTop, 14, 4);
        page.text(left + 16, y, "Camera clock", page.font(7, true), kLabel, Qt::AlignLeft | Qt::AlignTop, 36, 4);
        page.text(left + 54, y, "Place", page.font(7, true), kLabel, Qt::AlignLeft | Qt::AlignTop, 40, 4);
        page.text(left + 96, y, "Note", page.font(7, true), kLabel, Qt::AlignLeft | Qt::AlignTop, width - 96, 4);
        y += 4.5;
        page.rule(left, y, width, kInk, 0.3);
        y += 1.2;
        for (const ClipReportMark& mark : data.marks) {
            // Each row grows with its wrapped note, to at least 4.8 mm.
            const double height = std::max(4.8, page.wrappedHeight(mark.note, page.font(7.5), width - 96) + 0.6);
            room(y, height);
            page.text(left + 1, y, FormatSeconds(mark.clipSeconds) + " s", page.font(7.5), kInk,
                      Qt::AlignLeft | Qt::AlignTop, 14, 4.5);
            page.text(left + 16, y, mark.clock.isEmpty() ? QStringLiteral("\u2013")
                                                         : clockText(mark.clock) + (mark.clockIsUtc ? " UTC" : ""),
                      page.font(7.5), kInk, Qt::AlignLeft | Qt::AlignTop, 37, 4.5);
            page.text(left + 54, y,
                      mark.hasPlace ? coordinate(mark.latitude, 'N', 'S') + " " + coordinate(mark.longitude, 'E', 'W')
                                    : QStringLiteral("\u2013"),
                      page.font(7.5), kInk, Qt::AlignLeft | Qt::AlignTop, 41, 4.5);
            page.text(left + 96, y, mark.note, page.font(7.5), kInk, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      width - 96, height);
            y += height;
        }
        page.rule(left, y, width);
        y += 3;
    }

    // Every exported file: what it is, its name, size and hash; the table stays on one page where
    // a page holds it.
    const double table = 5 + 5.7 + 5.2 * double(data.exported.size()) + 2;
    room(y, std::min(table, footer - 9 - 13));
    page.sectionTitle(left, y, "Exported files");
    y += 5;
    const auto tableHeader = [&] {
        page.text(left + 1, y, "What", page.font(7, true), kLabel, Qt::AlignLeft | Qt::AlignTop, 20, 4);
        page.text(left + 24, y, texts.fileName, page.font(7, true), kLabel, Qt::AlignLeft | Qt::AlignTop, 50, 4);
        page.text(left + 96, y, "Size", page.font(7, true), kLabel, Qt::AlignRight | Qt::AlignTop, 20, 4);
        page.text(left + 99, y, "SHA-256", page.font(7, true), kLabel, Qt::AlignLeft | Qt::AlignTop, 80, 4);
        y += 4.5;
        page.rule(left, y, width, kInk, 0.3);
        y += 1.2;
    };
    tableHeader();
    for (std::size_t i = 0; i < data.exported.size(); ++i) {
        const ClipReportFile& f = data.exported[i];
        // A row that starts a new page first repeats the column headings there.
        if (!room(y, 5.2))
            tableHeader();
        // Odd rows are shaded to guide the eye across the wide hash.
        if (i % 2 == 1)
            painter.fillRect(mmRect(left, y - 0.6, width, 5.2), QColor(0xf5, 0xf7, 0xf9));
        page.text(left + 1, y, f.role, page.fitting(f.role, page.font(7), 22, 4.5), kLabel, Qt::AlignLeft | Qt::AlignTop,
                  22, 4.5);
        // A file's whole name, in smaller type where a long one needs it.
        page.text(left + 24, y, f.name, page.fitting(f.name, page.font(7.5), 56, 5.5), kInk,
                  Qt::AlignLeft | Qt::AlignTop, 56, 4.5);
        page.text(left + 96, y, sizeText(f.size), page.font(7.5), kInk, Qt::AlignRight | Qt::AlignTop, 16, 4.5);
        page.text(left + 99, y + 0.3, f.sha256, page.mono(5.9), kInk, Qt::AlignLeft | Qt::AlignTop, width - 99, 4.5);
        y += 5.2;
    }
    page.rule(left, y, width);
    if (!data.phoneCopyNote.isEmpty()) {
        y += 1.5;
        room(y, 4.5);
        page.text(left + 1, y, "The phone copy asked for was not made: " + data.phoneCopyNote, page.font(7), kLabel,
                  Qt::AlignLeft | Qt::AlignTop, width - 2, 4.5);
        y += 4.5;
    }
    if (!data.blurNote.isEmpty()) {
        // It ends by asking for a human's look: wrapped, never cut short.
        y += 1.5;
        // Measured before it is drawn, so any page break falls before the note rather than through
        // it.
        room(y, page.paragraphHeight(data.blurNote, page.font(7), width - 2));
        y += page.paragraph(left + 1, y, data.blurNote, page.font(7), kLabel, width - 2);
    }
    // A note may name a file by its whole path: it wraps rather than being cut short.
    for (const QString& note : data.channelNotes) {
        y += 1.5;
        room(y, page.paragraphHeight(note, page.font(7), width - 2));
        y += page.paragraph(left + 1, y, note, page.font(7), kLabel, width - 2);
    }

    // Stills from several frames: each its own block, headed so that no one takes it for a frame.
    for (const ClipReportStill& still : data.stills) {
        const double half = (width - 4) / 2;
        // Both pictures are drawn in the box that fits the still into half the width less a 4 mm
        // gap and 45 mm of height, keeping the still's proportions.
        const QSizeF shown = QSizeF(still.still.size()).scaled(QSizeF(half, 45), Qt::KeepAspectRatio);
        const double noteHeight = page.paragraphHeight(still.note, page.font(7), width - 2);
        y += 4;
        // Asks for room for the whole block (heading, title, pictures with captions and note), so
        // a still is never split across pages.
        room(y, 6 + 4.5 + shown.height() + 5.5 + noteHeight);
        page.text(left, y, "Still made from several frames \u2014 not a recorded frame", page.font(9, true), kInk,
                  Qt::AlignLeft | Qt::AlignTop, width, 5.5);
        y += 6;
        page.text(left, y, still.title, page.font(7), kLabel, Qt::AlignLeft | Qt::AlignTop, width, 4.5);
        y += 4.5;
        const std::pair<const QImage*, const char*> pictures[] = {{&still.plain, "One frame, enlarged the plain way"},
                                                                  {&still.still, "Made from several frames"}};
        for (int i = 0; i < 2; ++i) {
            const double x = left + i * (half + 4);
            const QRectF box = mmRect(x, y, shown.width(), shown.height());
            painter.drawImage(box, *pictures[i].first);
            // The still made from several frames is framed in the moment's amber and with a
            // thicker line, setting it apart from the plain picture.
            painter.setPen(QPen(i == 1 ? kMoment : kRule, mm(i == 1 ? 0.5 : 0.2)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            page.text(x, y + shown.height() + 1, pictures[i].second, page.font(6.5), kLabel,
                      Qt::AlignLeft | Qt::AlignTop, half, 4);
        }
        y += shown.height() + 5.5;
        y += page.paragraph(left + 1, y, still.note, page.font(7), kLabel, width - 2);
    }

    // Earlier pages got their footer from room(); this one is the last page's.
    drawFooter();
    // end() finishes the PDF; if it fails, the caller gets an error sentence.
    if (!painter.end()) {
        *error = "The report could not be completed.";
        return false;
    }
    buffer.close();
    // An empty array after a successful end still means that no PDF was written.
    if (pdf->isEmpty()) {
        *error = "The report could not be drawn.";
        return false;
    }
    return true;
}
