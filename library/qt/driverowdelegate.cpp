#include "driverowdelegate.h"

#include "drivesummarytext.h"
#include "playersettings.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// The list's blue is RGB(51, 65, 89); every other drive lies a shade lighter.
const QColor kOddDriveShade(59, 75, 102);
// Between drives: a line darker than either shade.
const QColor kDriveHairline(36, 46, 64);
// The bracket of a drive: the skin's cool blue, quieter than the amber events
// and the cyan clip marks.
const QColor kBracket(98, 160, 222);
const QColor kSummary(158, 178, 206);
// The events as the slider marks them.
const QColor kEvents(255, 176, 32);
// The tag of a recording kept apart: an event in the events' amber on a dark
// chip, parking in a calm violet that no other mark of the list uses.
const QColor kParking(178, 150, 255);
const QColor kTagChip(28, 34, 46);
// A starred drive: a pale gold, apart from the events' amber.
const QColor kStar(255, 214, 92);
constexpr int kBracketWidth = 3;
constexpr int kBracketInset = 3;  // from the drive's first row's top and last row's bottom

int flagsOf(const QModelIndex& index)
{
    return index.siblingAtColumn(0).data(DriveRowDelegate::kDriveFlagsRole).toInt();
}

// The summary shown under the first row of a drive of several recordings, and
// under an event or parking recording (a drive of its own that says why).
std::optional<DriveSummary> summaryOf(const QModelIndex& index)
{
    const QModelIndex first = index.siblingAtColumn(0);
    const QVariant data = first.data(DriveRowDelegate::kDriveSummaryRole);
    if (!data.canConvert<DriveSummary>())
        return std::nullopt;
    const DriveSummary summary = data.value<DriveSummary>();
    if (!(first.data(DriveRowDelegate::kDriveFlagsRole).toInt() & DriveRowDelegate::SeveralRecordings)
        && summary.kind == RecordingKind::Driving)
        return std::nullopt;
    return summary;
}

QFont summaryFont(const QFont& rowFont)
{
    QFont font = rowFont;
    font.setPointSizeF(rowFont.pointSizeF() > 0 ? rowFont.pointSizeF() * 0.9 : 7.5);
    return font;
}

}  // namespace

DriveRowDelegate::DriveRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QColor DriveRowDelegate::OddDriveShade()
{
    return kOddDriveShade;
}

QColor DriveRowDelegate::BracketColour()
{
    return kBracket;
}

QColor DriveRowDelegate::SummaryColour()
{
    return kSummary;
}

QColor DriveRowDelegate::StarColour()
{
    return kStar;
}

QColor DriveRowDelegate::TagColour(RecordingKind kind)
{
    return kind == RecordingKind::Parking ? kParking : kEvents;
}

QSize DriveRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (summaryOf(index))
        size.rheight() += QFontMetrics(summaryFont(option.font)).height() + 2;
    return size;
}

void DriveRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int flags = flagsOf(index);
    const std::optional<DriveSummary> summary = summaryOf(index);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect row = option.rect;
    painter->save();
    if (flags & OddDrive)
        painter->fillRect(row, kOddDriveShade);

    // The row's own cells on its first line; the summary below them.
    QStyleOptionViewItem cells = option;
    int lineHeight = 0;
    if (summary) {
        lineHeight = QFontMetrics(summaryFont(option.font)).height() + 2;
        cells.rect.setHeight(row.height() - lineHeight);
    }
    QStyledItemDelegate::paint(painter, cells, index);

    if (summary) {
        const QRect line(row.left(), row.bottom() - lineHeight + 1, row.width(), lineHeight);
        if (selected)
            painter->fillRect(line, option.palette.brush(QPalette::Highlight));
        // One text across the cells, from the file name's column: each cell
        // paints its piece. The figures, then the events in the slider's amber.
        int x = row.left();
        if (const auto* tree = qobject_cast<const QTreeView*>(option.widget))
            x = tree->header()->sectionViewportPosition(1) + 4;
        const QFont font = summaryFont(option.font);
        const QFontMetrics metrics(font);
        const QColor text = selected ? option.palette.color(QPalette::HighlightedText) : kSummary;
        const bool kmh = ShowKMHMode != 0;
        const QString dot = QStringLiteral(" \u00b7 ");
        painter->setClipRect(line);
        painter->setFont(font);
        // An event or parking recording leads with its tag, on a chip of its own.
        if (const QString tag = DriveKindTag(*summary); !tag.isEmpty()) {
            const int pad = metrics.height() / 4;
            const QRect chip(x, line.top() + 1, metrics.horizontalAdvance(tag) + 2 * pad, line.height() - 3);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(kTagChip);
            painter->drawRoundedRect(chip, 3, 3);
            painter->setPen(summary->kind == RecordingKind::Event ? kEvents : kParking);
            painter->drawText(chip, Qt::AlignCenter, tag);
            x = chip.right() + 1 + pad;
        }
        const struct {
            QString text;
            QColor colour;
        } pieces[] = {
            {DriveSummaryFigures(*summary, kmh), text},
            {DriveEventsMark(*summary).isEmpty() ? QString() : dot + DriveEventsMark(*summary), selected ? text : kEvents},
            {summary->complete() ? QString() : dot + QStringLiteral("\u2026"), text},
        };
        for (const auto& piece : pieces) {
            if (piece.text.isEmpty())
                continue;
            painter->setPen(piece.colour);
            painter->drawText(QRect(x, line.top(), 10000, line.height() - 2), Qt::AlignLeft | Qt::AlignVCenter,
                              piece.text);
            x += metrics.horizontalAdvance(piece.text);
        }
        painter->setClipping(false);
    }

    // A starred drive's rows end in its star, on the cells' line.
    if ((flags & Starred) && index.column() == index.model()->columnCount(index.parent()) - 1) {
        const int size = std::min(cells.rect.height() - 4, 11);
        const QRectF box(cells.rect.right() - size - 3, cells.rect.top() + (cells.rect.height() - size) / 2.0, size, size);
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2 ? 0.4 : 1.0) * size / 2.0;
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const QPointF point(box.center().x() + radius * std::cos(angle), box.center().y() + radius * std::sin(angle));
            i == 0 ? star.moveTo(point) : star.lineTo(point);
        }
        star.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(0, 0, 0, 150), 1));
        painter->setBrush(kStar);
        painter->drawPath(star);
    }

    if (index.column() == 0) {
        if ((flags & StartsDrive) && index.row() > 0)
            painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), kDriveHairline);
        if (flags & SeveralRecordings) {
            const int top = row.top() + ((flags & StartsDrive) ? kBracketInset : 0);
            const int bottom = row.bottom() - ((flags & EndsDrive) ? kBracketInset : -1);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(kBracket);
            painter->drawRoundedRect(QRectF(row.left() + 1, top, kBracketWidth, bottom - top), 1.5, 1.5);
        }
    } else if ((flags & StartsDrive) && index.row() > 0) {
        painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), kDriveHairline);
    }
    painter->restore();
}
