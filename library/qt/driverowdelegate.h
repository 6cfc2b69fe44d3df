#pragma once
// Paints the record list's rows with their drives: the rows of one drive on
// one band of the list's blue, the bands of neighbouring drives told apart by
// their shade and a hairline between them, a bracket along the left edge that
// holds the recordings of a drive of several together, and the drive's
// summary on a second line of its first row. The panel (CRecord) owns it and
// puts the drive of each row in its first cell's data; a starred drive's rows
// end in a gold star. UI thread only.
#include "drivesummary.h"

#include <QMetaType>
#include <QStyledItemDelegate>

Q_DECLARE_METATYPE(DriveSummary)

class DriveRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Data of a row's first cell.
    static constexpr int kDriveFlagsRole = Qt::UserRole + 40;    // DriveFlag bits
    // DriveSummary, on a drive's first row: its line (for a drive of several
    // recordings) is written at each paint, in the language and unit then in use.
    static constexpr int kDriveSummaryRole = Qt::UserRole + 41;

    enum DriveFlag {
        StartsDrive = 1,  // the first recording of its drive
        EndsDrive = 2,    // the last one
        SeveralRecordings = 4,
        OddDrive = 8,     // every other drive takes the other shade
        Starred = 16,     // the user starred its drive: a star at the row's end
    };

    explicit DriveRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The colours, for the panel's tests and the look.
    static QColor OddDriveShade();
    static QColor BracketColour();
    static QColor SummaryColour();
    static QColor StarColour();
    // The tag's letters of an event (parking) recording.
    static QColor TagColour(RecordingKind kind);
};
