#include "burninoverlay.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kKmhPerMph = 1.609344;
// The strip's readout colours: X white, Y green, Z red.
const QColor kAxisColours[3] = {QColor(255, 255, 255), QColor(0, 255, 0), QColor(255, 64, 64)};
const QColor kPanelColour(0, 0, 0, 165);
const QColor kTextColour(255, 255, 255);
const QColor kDimTextColour(200, 206, 214);
const QChar kMinus(0x2212);

// The panel's measures at the reference scale, in pixels.
constexpr int kMargin = 10;
constexpr int kPadding = 8;
constexpr int kSpeedPixels = 30;
constexpr int kTextPixels = 14;
constexpr int kRowGap = 3;
constexpr int kColumnGap = 12;
constexpr int kBarWidth = 90;
constexpr int kBarHeight = 6;

// The widest figures each row can show, so that no frame of the copy needs more room
// than the first.
const QString kWidestSpeed = QStringLiteral("8888 km/h");
const QString kWidestPosition = QStringLiteral("GPS -88.888888, -188.888888");
const QString kWidestClock = QStringLiteral("8888-88-88 88:88:88 UTC");
const QString kWidestTime = QStringLiteral("88:88:88.8");

QFont readoutFont(double pixels, bool bold)
{
    // The player's skin font; fontconfig stands in a metric-compatible face where Arial is absent.
    // Seven pixels is as small as figures stay legible on the smallest copies.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(7, int(std::lround(pixels))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QString signedNumber(double value, int decimals)
{
    // A true minus sign, "+" above zero, as the player's event note.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    if (digits.toDouble() == 0.0)
        return QStringLiteral("\u2007") + digits;
    return (value < 0 ? QString(kMinus) : QStringLiteral("+")) + digits;
}
}  // namespace

BurnInOverlay::BurnInOverlay(QSize frameSize, bool miles)
    : m_size(frameSize), m_miles(miles), m_scale(std::max(0.1, frameSize.height() / double(kReferenceHeight))),
      m_speedPixels(kSpeedPixels * m_scale)
{
    const auto s = [this](int pixels) { return int(std::lround(pixels * m_scale)); };
    const QFontMetrics speedMetrics(readoutFont(kSpeedPixels * m_scale, true));
    const QFontMetrics textMetrics(readoutFont(kTextPixels * m_scale, false));
    const int margin = s(kMargin);
    const int padding = std::max(3, s(kPadding));
    const int rowGap = std::max(1, s(kRowGap));
    const int columnGap = std::max(4, s(kColumnGap));
    const int speedHeight = speedMetrics.height();
    const int textHeight = textMetrics.height();

    // As wide as the widest row needs, within the frame.
    int forceWidth = 0;
    for (const char axis : {'X', 'Y', 'Z'})
        forceWidth = std::max(forceWidth, textMetrics.horizontalAdvance(ForceText(axis, -88.88)));
    const int clockWidth = textMetrics.horizontalAdvance(kWidestClock);
    const int timeWidth = textMetrics.horizontalAdvance(kWidestTime);
    // A figure's room to spare: kerned pairs ("11") may make a text a little wider
    // than the widest figures measured alone.
    const int slack = textMetrics.horizontalAdvance(QLatin1Char('8'));
    const int needed = slack + std::max({speedMetrics.horizontalAdvance(kWidestSpeed), forceWidth + columnGap + s(kBarWidth),
                                         textMetrics.horizontalAdvance(kWidestPosition), clockWidth});
    const int available = std::max(0, m_size.width() - 2 * margin - 2 * padding);
    // The clip's time beside the clock, on a row of its own only where the frame is too
    // narrow for both side by side.
    const int besideWidth = slack + clockWidth + columnGap + timeWidth + slack;
    const bool timeBeside = besideWidth <= available;
    const int inner = std::min(available, timeBeside ? std::max(needed, besideWidth) : needed);

    const int left = margin + padding;
    int top = margin + padding;
    const auto row = [&](int height) {
        const QRect r(left, top, inner, height);
        top += height + rowGap;
        return r;
    };
    m_rows.speed = row(speedHeight);
    const int barWidth = std::min(s(kBarWidth), inner - forceWidth - columnGap);
    const int barHeight = std::min(textHeight, std::max(2, s(kBarHeight)));
    for (int axis = 0; axis < 3; ++axis) {
        const QRect r = row(textHeight);
        if (barWidth >= 8) {
            m_rows.bars[axis] = QRect(r.right() + 1 - barWidth, r.center().y() - barHeight / 2, barWidth, barHeight);
            m_rows.forces[axis] = QRect(r.left(), r.top(), r.width() - barWidth - columnGap, r.height());
        } else {
            m_rows.forces[axis] = r;
        }
    }
    m_rows.position = row(textHeight);
    m_rows.clock = row(textHeight);
    if (timeBeside) {
        m_rows.time = QRect(m_rows.clock.right() + 1 - timeWidth - slack, m_rows.clock.top(), timeWidth + slack,
                            textHeight);
        m_rows.clock.setWidth(m_rows.clock.width() - m_rows.time.width() - columnGap);
    } else {
        m_rows.time = row(textHeight);
    }
    // The top left: cameras burn their own date and clock along the bottom, and that
    // must stay readable beside ours.
    const int bottom = top - rowGap + padding;
    m_panel = QRect(margin, margin, inner + 2 * padding, bottom - margin).intersected(QRect(QPoint(0, 0), m_size));

    // On a small picture (a copy of a 192x108 source) the letters cannot shrink with it and
    // still be read, so the panel keeps what matters most and stays within a third of the
    // height: the speed in the readouts' size, the three forces on one row, then the clip's
    // time where it still fits.
    if (m_panel.height() > m_size.height() / 3) {
        m_rows = {};
        m_speedPixels = kTextPixels * m_scale;
        const QFontMetrics compactSpeed(readoutFont(m_speedPixels, true));
        const int forceColumn = slack + forceWidth;
        const int compactInner = std::min(available, std::max({3 * forceColumn + 2 * columnGap,
                                                                compactSpeed.horizontalAdvance(kWidestSpeed) + slack,
                                                                timeWidth + slack}));
        top = margin + padding;
        m_rows.speed = QRect(left, top, compactInner, compactSpeed.height());
        top += compactSpeed.height() + rowGap;
        const QRect forces(left, top, compactInner, textHeight);
        for (int axis = 0; axis < 3; ++axis)
            m_rows.forces[axis] = QRect(left + axis * (forceColumn + columnGap), top, forceColumn, textHeight)
                                      .intersected(forces);
        top += textHeight + rowGap;
        const int withoutTime = top - rowGap + padding;
        m_rows.time = QRect(left, top, std::min(compactInner, timeWidth + slack), textHeight);
        const int withTime = top + textHeight + padding;
        const bool timeFits = withTime - margin <= m_size.height() / 3;
        if (!timeFits)
            m_rows.time = QRect();
        m_panel = QRect(margin, margin, compactInner + 2 * padding, (timeFits ? withTime : withoutTime) - margin)
                      .intersected(QRect(QPoint(0, 0), m_size));
    }
}

QString BurnInOverlay::SpeedText(const BurnInSample* sample) const
{
    const QString unit = m_miles ? QStringLiteral("mph") : QStringLiteral("km/h");
    if (!sample)
        return QStringLiteral("\u2013 ") + unit;
    const double value = m_miles ? sample->speed / kKmhPerMph : sample->speed;
    return QString::number(std::max(0.0, value), 'f', 0) + QLatin1Char(' ') + unit;
}

QString BurnInOverlay::ForceText(char axis, double g)
{
    return QString(QLatin1Char(axis)) + QLatin1Char(' ') + signedNumber(g, 2) + QStringLiteral(" g");
}

QString BurnInOverlay::PositionText(const BurnInSample* sample)
{
    if (!sample || !sample->hasFix)
        return QStringLiteral("GPS: no fix");
    return QStringLiteral("GPS %1, %2")
        .arg(QString::number(sample->latitude, 'f', 6), QString::number(sample->longitude, 'f', 6));
}

QString BurnInOverlay::ClockText(const BurnInSample* sample)
{
    if (!sample || sample->clock.empty())
        return {};
    QString text = QString::fromStdString(sample->clock);
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    const qsizetype fraction = text.indexOf(QLatin1Char('.'), text.lastIndexOf(QLatin1Char(':')));
    if (fraction > 0)
        text.truncate(fraction);
    // A GPS time is not the wall clock the camera burns in along the bottom; say so, as the report does.
    return sample->clockIsUtc ? text + QStringLiteral(" UTC") : text;
}

QString BurnInOverlay::TimeText(double recordingSeconds)
{
    const int tenths = int(std::lround(std::max(0.0, recordingSeconds) * 10.0));
    const int seconds = tenths / 10;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

std::vector<BurnInOverlay::Item> BurnInOverlay::Items(const BurnInSample* sample, double recordingSeconds) const
{
    std::vector<Item> items;
    const QFontMetrics speedMetrics(readoutFont(m_speedPixels, true));
    const QFontMetrics textMetrics(readoutFont(kTextPixels * m_scale, false));
    // Left or right in its row, as wide as its letters, cut short where the row is narrower.
    const auto text = [&](Item::Kind kind, const QString& value, const QRect& row, const QColor& colour, bool right) {
        if (value.isEmpty() || row.isEmpty())
            return;
        const QFontMetrics& metrics = kind == Item::Kind::Speed ? speedMetrics : textMetrics;
        const QString shown = metrics.elidedText(value, Qt::ElideRight, row.width());
        const int width = std::min(row.width(), metrics.horizontalAdvance(shown));
        const int x = right ? row.right() + 1 - width : row.left();
        items.push_back({kind, shown, QRect(x, row.top(), width, row.height()), colour});
    };
    text(Item::Kind::Speed, SpeedText(sample), m_rows.speed, kTextColour, false);
    const double forces[3] = {sample ? sample->x : 0.0, sample ? sample->y : 0.0, sample ? sample->z : 0.0};
    const char axes[3] = {'X', 'Y', 'Z'};
    for (int axis = 0; axis < 3; ++axis) {
        text(Item::Kind::Text, sample ? ForceText(axes[axis], forces[axis]) : QString(QLatin1Char(axes[axis])),
             m_rows.forces[axis], kAxisColours[axis], false);
        if (!m_rows.bars[axis].isEmpty()) {
            Item bar{Item::Kind::Bar, {}, m_rows.bars[axis], kAxisColours[axis]};
            bar.fraction = std::clamp(forces[axis] / kBarRangeG, -1.0, 1.0);
            bar.shown = sample != nullptr;
            items.push_back(bar);
        }
    }
    text(Item::Kind::Text, PositionText(sample), m_rows.position, kTextColour, false);
    // The recording's own date and time, and where the frame lies in the recording.
    text(Item::Kind::Text, ClockText(sample), m_rows.clock, kTextColour, false);
    text(Item::Kind::Text, TimeText(recordingSeconds), m_rows.time, kDimTextColour, true);
    return items;
}

void BurnInOverlay::Draw(QImage& frame, const BurnInSample* sample, double recordingSeconds) const
{
    if (frame.size() == m_size)
        Draw(frame, QPoint(0, 0), sample, recordingSeconds);
}

void BurnInOverlay::Draw(QImage& picture, QPoint origin, const BurnInSample* sample, double recordingSeconds) const
{
    if (m_panel.isEmpty() || !QRect(origin, picture.size()).contains(m_panel))
        return;
    QPainter painter(&picture);
    painter.translate(-origin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(m_panel);

    QPainterPath panel;
    const double corner = 6 * m_scale;
    panel.addRoundedRect(QRectF(m_panel), corner, corner);
    painter.fillPath(panel, kPanelColour);

    const QFont speedFont = readoutFont(m_speedPixels, true);
    const QFont textFont = readoutFont(kTextPixels * m_scale, false);
    for (const Item& item : Items(sample, recordingSeconds)) {
        if (item.kind == Item::Kind::Bar) {
            // The bar grows from its centre line towards the sign of the force.
            const QRect& track = item.box;
            painter.fillRect(track, QColor(255, 255, 255, 40));
            if (item.shown) {
                const int centre = track.left() + track.width() / 2;
                const int length = int(std::lround(item.fraction * track.width() / 2.0));
                const QRect bar = length >= 0 ? QRect(centre, track.top(), length, track.height())
                                              : QRect(centre + length, track.top(), -length, track.height());
                painter.fillRect(bar, item.colour);
            }
            painter.fillRect(QRect(track.left() + track.width() / 2, track.top() - 1, 1, track.height() + 2),
                             QColor(255, 255, 255, 160));
            continue;
        }
        painter.setFont(item.kind == Item::Kind::Speed ? speedFont : textFont);
        painter.setPen(item.colour);
        painter.drawText(item.box, Qt::AlignLeft | Qt::AlignVCenter, item.text);
    }
}

const BurnInSample* BurnInSampleAt(const std::vector<BurnInSample>& samples, double seconds)
{
    if (samples.empty())
        return nullptr;
    const auto after = std::upper_bound(samples.begin(), samples.end(), seconds,
                                        [](double t, const BurnInSample& sample) { return t < sample.seconds; });
    return after == samples.begin() ? &samples.front() : &*std::prev(after);
}
