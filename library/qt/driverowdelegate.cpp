#include "driverowdelegate.h"

#include "drivesummarytext.h"
#include "playersettings.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

namespace {

// The list's blue is RGB(51, 65, 89); every other drive lies a shade lighter.
const QColor kOddDriveShade(59, 75, 102);
// Between drives: a line darker than either shade.
const QColor kDriveHairline(36, 46, 64);
// The bracket of a drive: the skin's cool blue, quieter than the amber events
// and the cyan clip marks.
const QColor kBracket(98, 160, 222);
const QColor kSummary(158, 178, 206);
constexpr int kBracketWidth = 3;
constexpr int kBracketInset = 3;  // from the drive's first row's top and last row's bottom

int flagsOf(const QModelIndex& index)
{
    return index.siblingAtColumn(0).data(DriveRowDelegate::kDriveFlagsRole).toInt();
}

// The line under the first row of a drive of several recordings.
QString summaryOf(const QModelIndex& index)
{
    const QModelIndex first = index.siblingAtColumn(0);
    if (!(first.data(DriveRowDelegate::kDriveFlagsRole).toInt() & DriveRowDelegate::SeveralRecordings))
        return {};
    const QVariant summary = first.data(DriveRowDelegate::kDriveSummaryRole);
    return summary.canConvert<DriveSummary>() ? DriveSummaryLine(summary.value<DriveSummary>(), ShowKMHMode != 0)
                                              : QString();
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

QSize DriveRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!summaryOf(index).isEmpty())
        size.rheight() += QFontMetrics(summaryFont(option.font)).height() + 2;
    return size;
}

void DriveRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int flags = flagsOf(index);
    const QString summary = summaryOf(index);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect row = option.rect;
    painter->save();
    if (flags & OddDrive)
        painter->fillRect(row, kOddDriveShade);

    // The row's own cells on its first line; the summary below them.
    QStyleOptionViewItem cells = option;
    int lineHeight = 0;
    if (!summary.isEmpty()) {
        lineHeight = QFontMetrics(summaryFont(option.font)).height() + 2;
        cells.rect.setHeight(row.height() - lineHeight);
    }
    QStyledItemDelegate::paint(painter, cells, index);

    if (!summary.isEmpty()) {
        const QRect line(row.left(), row.bottom() - lineHeight + 1, row.width(), lineHeight);
        if (selected)
            painter->fillRect(line, option.palette.brush(QPalette::Highlight));
        // One text across the cells, from the file name's column: each cell
        // paints its piece.
        int x = row.left();
        if (const auto* tree = qobject_cast<const QTreeView*>(option.widget))
            x = tree->header()->sectionViewportPosition(1) + 4;
        painter->setClipRect(line);
        painter->setFont(summaryFont(option.font));
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : kSummary);
        painter->drawText(QRect(x, line.top(), 10000, line.height() - 2), Qt::AlignLeft | Qt::AlignVCenter, summary);
        painter->setClipping(false);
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
