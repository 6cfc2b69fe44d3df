#include "crecord.h"

#include "ccontrolbutton.h"
#include "cdxgraph.h"
#include "controlid.h"
#include "drivefinder.h"
#include "driverowdelegate.h"
#include "drivesummarytext.h"
#include "paneloutline.h"
#include "playersettings.h"
#include "playertexts.h"
#include "recordingevents.h"
#include "recordingfiles.h"
#include "recordlistmodel.h"
#include "skin.h"
#include "uiseam.h"
#include "uitexttable.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>

#include <set>
#include <utility>

namespace {

struct Place {
    int id;
    int x, y, width, height;
};

// Pixel places in the panel's client area (x, y, width, height).
constexpr Place kPlaces[] = {
    {CRecord::kLoadButton, 86, 5, 50, 20},
    {CRecord::kOpenButton, 138, 5, 50, 20},
    {CRecord::kRecordList, 11, 50, 289, 210},
    {CRecord::kPreviewArea, 11, 294, 289, 215},
};

constexpr QSize kPanelSize(316, 521);
// The Type column takes what the design's three leave of the list's width.
constexpr int kColumnWidths[RecordRowStore::kColumnCount] = {60, 145, 50, 34};
// The painted column labels: x of each, all at y = 30.
constexpr int kLabelTop = 30;
constexpr int kNumberLabelX = 10;
constexpr int kFileNameLabelX = 70;
constexpr int kEventLabelX = 200;
constexpr int kTypeLabelX = 265;

const QColor kListBackground(51, 65, 89);
const QColor kListText(211, 211, 211);

}  // namespace

CRecord::CRecord(QWidget* parent) : QDialog(parent)
{
    // A child panel inside the main window, not a window of its own.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_OpaquePaintEvent);
    RecordCount = 0;
    CurrentRecordIndex = -1;
    resize(kPanelSize);
    createControls();
    // Nothing to open before a folder is listed.
    SetOpenEnabled(false);
    SetRecordRowStore(this);
}

CRecord::~CRecord()
{
    SetRecordRowStore(nullptr);
    StopPreview();
}

void CRecord::createControls()
{
    m_loadButton = new CControlButton(this, kLoadButton);
    m_openButton = new CControlButton(this, kOpenButton);

    m_previewArea = new QFrame(this);
    SetControlId(m_previewArea, kPreviewArea);
    m_previewArea->setFrameShape(QFrame::Box);
    m_previewArea->setStyleSheet(QStringLiteral("QFrame { border: 1px solid gray; background: black; }"));
    m_previewArea->hide();

    m_list = new QTreeWidget(this);
    SetControlId(m_list, kRecordList);
    m_list->setColumnCount(kColumnCount);
    // Titles for the record only: the list shows no header, the panel paints its own labels.
    m_list->setHeaderLabels({QStringLiteral("NO."), QStringLiteral("File Name"), UiTextIn(kLanguageEnglish, kTextEvent),
                             QStringLiteral("Type")});
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setIndentation(0);
    // A drive's first row is two lines high: its summary below its cells.
    m_list->setUniformRowHeights(false);
    m_driveDelegate = new DriveRowDelegate(m_list);
    m_list->setItemDelegate(m_driveDelegate);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAllColumnsShowFocus(true);
    // Names of one card differ at their end (the camera letter, an event mark,
    // the number): a name too long for its column loses its middle instead.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_eventsFirst = ReadEventsFirst();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* first = menu.addAction(PlayerText(kPlayerTextEventsFirst));
        first->setCheckable(true);
        first->setChecked(m_eventsFirst);
        connect(first, &QAction::toggled, this, &CRecord::SetEventsFirst);
        QAction* starred = menu.addAction(PlayerText(kPlayerTextStarredOnly));
        starred->setCheckable(true);
        starred->setChecked(m_starredOnly);
        connect(starred, &QAction::toggled, this, &CRecord::SetStarredOnly);
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    for (int c = 0; c < kColumnCount; ++c)
        m_list->setColumnWidth(c, kColumnWidths[c]);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, kListBackground);
    palette.setColor(QPalette::Window, kListBackground);
    palette.setColor(QPalette::Text, kListText);
    m_list->setPalette(palette);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);

    for (const Place& p : kPlaces) {
        if (QWidget* control = FindControl(this, p.id))
            control->setGeometry(p.x, p.y, p.width, p.height);
    }
    RelabelRecordPanel();

    // The message map of the panel.
    connect(m_loadButton, &QAbstractButton::clicked, this, &CRecord::onLoad);
    connect(m_openButton, &QAbstractButton::clicked, this, &CRecord::onOpen);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &CRecord::onCurrentChanged);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CRecord::onSelectionChanged);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &CRecord::onDoubleClicked);
    connect(&m_eventCounter, &RecordEventCounter::countsReady, this, &CRecord::showEventCounts);
    connect(&m_eventCounter, &RecordEventCounter::finished, this, &CRecord::eventCountsFinished);
    connect(&m_eventCounter, &RecordEventCounter::drivesGrouped, this, &CRecord::showDrives);
}

void CRecord::Initialise()
{
    if (!RecordFolder.isEmpty())
        LoadRecordFolder(RecordFolder, RecordingExtensions());
}

void CRecord::SetButtonFaces()
{
    m_loadButton->SetFaceBitmaps(157, 156, 156);
    m_openButton->SetFaceBitmaps(159, 158, 158);
}

void CRecord::SetOpenEnabled(bool enabled)
{
    m_openButton->setEnabled(enabled);
}

void CRecord::SetSaveFolderCallback(std::function<void()> callback)
{
    m_saveFolder = std::move(callback);
}

void CRecord::SetOpenTarget(QObject* target)
{
    m_openTarget = target;
}

QObject* CRecord::openTarget()
{
    return m_openTarget ? m_openTarget.data() : static_cast<QObject*>(window());
}

void CRecord::RelabelRecordPanel()
{
    m_loadButton->setToolTip(UiText(kTextLoadSearchDirectory));
    m_openButton->setToolTip(UiText(kTextOpenSelectedVideo));
    ShowSpeedUnit();
}

void CRecord::ShowSpeedUnit()
{
    // The drives' lines are written at each paint; only a paint brings the new words.
    m_list->viewport()->update();
}

void CRecord::SetEventsFirst(bool on)
{
    if (on == m_eventsFirst)
        return;
    m_eventsFirst = on;
    WriteEventsFirst(on);
    if (RecordFolder.isEmpty() || rowCount() == 0)
        return;
    const QString selected = m_selectedRecordPath;
    LoadRecordFolder(RecordFolder, RecordingExtensions());
    // Selected again, as a click would: previewed, not opened.
    if (const int row = RowOfRecording(selected); row > 0)
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// ---------------------------------------------------------------- rows

void CRecord::clearRows()
{
    // Removing rows is no selection by the user: no preview, no index change.
    m_clearing = true;
    m_list->clear();
    m_clearing = false;
    m_focusBeforeChange = -1;
    if (std::exchange(m_hasCaptures, false))
        update();
    // OPEN is only of use while there is a row to open.
    SetOpenEnabled(false);
    m_eventCounter.Cancel();
    m_drives.clear();
    m_driveOfRow.clear();
    m_timings.clear();
    m_digests.clear();
}

void CRecord::appendRow(const QString& number, const QString& fileName, const QString& event, const QString& type)
{
    auto* item = new QTreeWidgetItem({number, fileName, event, type});
    if (!type.isEmpty() && !m_hasCaptures) {
        m_hasCaptures = true;
        update();
    }
    m_list->addTopLevelItem(item);
    SetOpenEnabled(true);
    scheduleEventCount();
}

int CRecord::rowCount() const
{
    return m_list->topLevelItemCount();
}

QString CRecord::cell(int row, int column) const
{
    const QTreeWidgetItem* item = row >= 0 ? m_list->topLevelItem(row) : nullptr;
    return item && column >= 0 && column < kColumnCount ? item->text(column) : QString();
}

// ---------------------------------------------------------------- events

void CRecord::scheduleEventCount()
{
    // Once per batch of appended rows, when the code that lists them has returned.
    if (m_eventCountPending)
        return;
    m_eventCountPending = true;
    QMetaObject::invokeMethod(this, &CRecord::startEventCount, Qt::QueuedConnection);
}

void CRecord::startEventCount()
{
    m_eventCountPending = false;
    QStringList names;
    std::vector<QStringList> others;
    names.reserve(rowCount());
    const std::vector<RecordCapture>& captures = ListedCaptures();
    for (int row = 0; row < rowCount(); ++row) {
        names.append(cell(row, kFileNameColumn));
        // A capture whose front is damaged still plays its other cameras.
        QStringList files;
        if (std::size_t(row) < captures.size() && captures[std::size_t(row)].channels.front().file == names.back())
            for (std::size_t c = 1; c < captures[std::size_t(row)].channels.size(); ++c)
                files << RecordFolder + captures[std::size_t(row)].channels[c].file;
        others.push_back(files);
    }
    // The rows listed now are the ones the drives are grouped for.
    m_drives.clear();
    m_driveOfRow.clear();
    m_timings.clear();
    m_digests.assign(std::size_t(names.size()), std::nullopt);
    m_eventCounter.Start(RecordFolder, names, ReadRecordAsMile(), others);
}

void CRecord::showEventCounts(const QList<RecordEventCount>& counts)
{
    std::set<int> grown;
    for (const RecordEventCount& c : counts) {
        QTreeWidgetItem* item = m_list->topLevelItem(c.row);
        // Rows listed anew since the count began are not this count's.
        if (!item || item->text(kFileNameColumn) != c.fileName)
            continue;
        item->setText(kEventColumn, EventCountText(c.count));
        if (c.row < int(m_digests.size()))
            m_digests[std::size_t(c.row)] = c.digest;
        if (c.row < int(m_driveOfRow.size()))
            grown.insert(m_driveOfRow[std::size_t(c.row)]);
    }
    for (const int drive : grown)
        summarizeDrive(drive);
    if (!grown.empty())
        emit drivesChanged();
}

// ---------------------------------------------------------------- drives

void CRecord::showDrives(const std::vector<DriveSpan>& drives, const std::vector<RecordingTiming>& timings)
{
    // Grouped for the rows the count began with; a list changed since is not this grouping's.
    if (int(timings.size()) != rowCount() || int(m_digests.size()) != rowCount())
        return;
    m_drives = drives;
    m_timings = timings;
    m_driveOfRow.assign(timings.size(), -1);
    for (int d = 0; d < int(drives.size()); ++d) {
        const DriveSpan& span = drives[std::size_t(d)];
        for (int row = span.firstRow; row < span.firstRow + span.count; ++row) {
            m_driveOfRow[std::size_t(row)] = d;
            int flags = (d % 2) ? DriveRowDelegate::OddDrive : 0;
            if (row == span.firstRow)
                flags |= DriveRowDelegate::StartsDrive;
            if (row == span.firstRow + span.count - 1)
                flags |= DriveRowDelegate::EndsDrive;
            if (span.count > 1)
                flags |= DriveRowDelegate::SeveralRecordings;
            if (QTreeWidgetItem* item = m_list->topLevelItem(row))
                item->setData(0, DriveRowDelegate::kDriveFlagsRole, flags);
        }
        summarizeDrive(d);
    }
    ShowStars();
    // First rows of drives grew a line: their heights are asked anew.
    m_list->doItemsLayout();
    emit drivesChanged();
}

void CRecord::SetStarQuery(std::function<bool(const QString&)> query)
{
    m_starQuery = std::move(query);
    ShowStars();
}

void CRecord::SetStarredOnly(bool on)
{
    m_starredOnly = on;
    ShowStars();
}

bool CRecord::IsRowStarred(int row) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item && (item->data(0, DriveRowDelegate::kDriveFlagsRole).toInt() & DriveRowDelegate::Starred);
}

void CRecord::ShowStars()
{
    const std::vector<RecordCapture>& captures = ListedCaptures();
    const int rows = std::min(rowCount(), int(captures.size()));
    // A drive is starred by its first recording; before grouping, each row stands alone.
    const auto starredAt = [&](int firstRow) {
        return m_starQuery && firstRow >= 0 && firstRow < rows
               && m_starQuery(RecordFolder + captures[std::size_t(firstRow)].channels.front().file);
    };
    for (int row = 0; row < rows; ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        if (!item)
            continue;
        const int drive = row < int(m_driveOfRow.size()) ? m_driveOfRow[std::size_t(row)] : -1;
        const bool starred = starredAt(drive >= 0 ? m_drives[std::size_t(drive)].firstRow : row);
        int flags = item->data(0, DriveRowDelegate::kDriveFlagsRole).toInt() & ~DriveRowDelegate::Starred;
        if (starred)
            flags |= DriveRowDelegate::Starred;
        item->setData(0, DriveRowDelegate::kDriveFlagsRole, flags);
        item->setHidden(m_starredOnly && !starred);
    }
    m_list->viewport()->update();
}

void CRecord::summarizeDrive(int drive)
{
    if (drive < 0 || drive >= int(m_drives.size()))
        return;
    const DriveSpan span = m_drives[std::size_t(drive)];
    const auto from = std::size_t(span.firstRow), to = std::size_t(span.firstRow + span.count);
    const DriveSummary summary = SummarizeDrive(
        std::vector<RecordingTiming>(m_timings.begin() + from, m_timings.begin() + to),
        std::vector<std::optional<RecordingDigest>>(m_digests.begin() + from, m_digests.begin() + to));
    if (QTreeWidgetItem* item = m_list->topLevelItem(span.firstRow)) {
        item->setData(0, DriveRowDelegate::kDriveSummaryRole, QVariant::fromValue(summary));
        // The line runs across every cell of the row, not only the one whose data changed.
        m_list->viewport()->update(m_list->visualItemRect(item));
    }
}

DriveSpan CRecord::DriveOfRow(int row) const
{
    if (row < 0 || row >= int(m_driveOfRow.size()))
        return {row, 0};
    return m_drives[std::size_t(m_driveOfRow[std::size_t(row)])];
}

std::optional<Drive> CRecord::GroupedDriveOf(const QString& path) const
{
    const int row = RowOfRecording(path);
    const DriveSpan span = DriveOfRow(row);
    // The grouping holds the rows listed when it began (showDrives).
    if (span.count <= 0 || int(m_timings.size()) != rowCount() || int(ListedCaptures().size()) != rowCount())
        return std::nullopt;
    return MakeDrive(RecordFolder, ListedCaptures(), m_timings, span);
}

std::optional<DriveSummary> CRecord::DriveSummaryOfRow(int row) const
{
    const DriveSpan span = DriveOfRow(row);
    const QTreeWidgetItem* first = span.count > 0 ? m_list->topLevelItem(span.firstRow) : nullptr;
    const QVariant summary = first ? first->data(0, DriveRowDelegate::kDriveSummaryRole) : QVariant();
    if (!summary.canConvert<DriveSummary>())
        return std::nullopt;
    return summary.value<DriveSummary>();
}

QString CRecord::RowToolTipAt(const QPoint& viewportPoint) const
{
    const QModelIndex at = m_list->indexAt(viewportPoint);
    if (!at.isValid())
        return {};
    QStringList parts;
    if (const QString name = CutNameAt(viewportPoint); !name.isEmpty())
        parts << name;
    if (const std::optional<DriveSummary> summary = DriveSummaryOfRow(at.row()))
        parts << DriveSummaryToolTip(*summary, ShowKMHMode != 0);
    return parts.join(QStringLiteral("\n\n"));
}

// ---------------------------------------------------------------- folder

int CRecord::LoadRecordFolder(const QString& path, const QString& extension)
{
    return LoadRecordFolder(path, QStringList{extension});
}

int CRecord::LoadRecordFolder(const QString& path, const QStringList& extensions)
{
    LoadRecordFolderModel(path, extensions, m_eventsFirst);
    ShowStars();
    update();
    if (RecordCount > 0) {
        m_list->setFocus();
        // Row 0 becomes selected and focused through the usual selection handling.
        m_focusBeforeChange = m_list->currentIndex().row();
        const QModelIndex first = m_list->model()->index(0, 0);
        m_list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    } else {
        // No row, no picture: a preview left from the folder before would
        // pass for a recording of this one.
        StopPreview();
    }
    return RecordCount;
}

void CRecord::onLoad()
{
    OpenFileRequest request;
    request.filter = QStringLiteral("%1 (%2)").arg(UiText(kTextVideoFile), RecordingFilePatterns());
    request.multiple = false;
    // The folder listed now is where the next one is most likely found.
    request.directory = RecordFolder;
    const QStringList chosen = UiSeam::OpenFiles(this, request);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString folder = QFileInfo(chosen.first()).absolutePath();
    LoadRecordFolder(folder.endsWith(u'/') ? folder : folder + u'/', RecordingExtensions());
    if (m_saveFolder)
        m_saveFolder();
}

// ---------------------------------------------------------------- selection

bool CRecord::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list || watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
            // The focused row before this input changes anything.
            m_focusBeforeChange = m_list->currentIndex().row();
            m_focusInPick = false;
            break;
        case QEvent::FocusIn:
            // A view without a current row makes its first row current when
            // it gets the focus; that chooses no record and is undone. The
            // flag lives until the focus-in has been handled.
            if (watched == m_list && !m_list->currentIndex().isValid()) {
                m_focusInPick = true;
                QMetaObject::invokeMethod(this, [this] { m_focusInPick = false; }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        // Return on a selected row opens it, as a double click does.
        if (event->type() == QEvent::KeyPress && watched == m_list) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_list->selectedItems().isEmpty()) {
                onOpen();
                return true;
            }
        }
        if (event->type() == QEvent::ToolTip && watched == m_list->viewport()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = RowToolTipAt(help->pos());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, m_list->viewport(),
                                   m_list->visualRect(m_list->indexAt(help->pos())));
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && watched == m_list->viewport()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Only the left button's double click chooses a record; the view
            // reports a double click of any button.
            m_leftDoubleClick = mouse->button() == Qt::LeftButton;
            // A double click beside the rows chooses no record.
            if (m_leftDoubleClick && !m_list->indexAt(mouse->position().toPoint()).isValid())
                CurrentRecordIndex = -1;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CRecord::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (m_clearing || !current.isValid())
        return;
    if (m_focusInPick && !previous.isValid()) {
        // Undone, so the first arrow key reaches the first row.
        m_focusInPick = false;
        m_list->selectionModel()->clearCurrentIndex();
        return;
    }
    CurrentRecordIndex = current.row();
}

void CRecord::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_clearing)
        return;
    if (selected.isEmpty()) {
        if (!deselected.isEmpty())
            CurrentRecordIndex = deselected.indexes().first().row();
        return;
    }
    const int row = selected.indexes().first().row();
    CurrentRecordIndex = row;
    if (row < 0 || m_following)
        return;
    // A row that had the focus already (kept after it was deselected) is not
    // previewed again when it is selected anew.
    const bool wasFocused = row == m_focusBeforeChange;
    m_focusBeforeChange = row;
    if (wasFocused)
        return;
    m_previewArea->show();
    PreviewRecord(cell(row, kFileNameColumn));
}

// ---------------------------------------------------------------- preview

void CRecord::PreviewRecord(const QString& fileName)
{
    m_selectedRecordPath = RecordFolder + fileName;
    StopPreview();
    m_preview = std::make_unique<CDXGraph>();
    emit previewStarted(m_selectedRecordPath);
    // A recording that cannot be shown leaves the engine in place until the
    // next StopPreview, and the list stays usable.
    if (!m_preview->Create())
        return;
    if (!m_preview->RenderFile(m_selectedRecordPath))
        return;
    m_previewArea->show();
    m_preview->SetDisplayWindow(m_previewArea);
    m_preview->Pause();
}

void CRecord::StopPreview()
{
    if (!m_preview)
        return;
    m_preview->Stop();
    m_preview.reset();
    m_previewArea->hide();
}

// ---------------------------------------------------------------- open

void CRecord::onOpen()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    for (QTreeWidgetItem* item : selected) {
        CurrentRecordIndex = m_list->indexOfTopLevelItem(item);
        CurrentRecordName = item->text(kFileNameColumn);
        CurrentRecordNumber = item->text(kNumberColumn);
    }
    // Previous/Next may have opened another row since this one was selected:
    // the recording opened is the row acted on, not the one stepped to last.
    m_selectedRecordPath = RecordFolder + CurrentRecordName;
    sendOpenRequest();
}

void CRecord::onDoubleClicked(const QModelIndex& index)
{
    if (!m_leftDoubleClick)
        return;
    CurrentRecordIndex = index.isValid() ? index.row() : -1;
    if (CurrentRecordIndex < 0)
        return;
    CurrentRecordName = cell(CurrentRecordIndex, kFileNameColumn);
    CurrentRecordNumber = cell(CurrentRecordIndex, kNumberColumn);
    m_selectedRecordPath = RecordFolder + CurrentRecordName;
    sendOpenRequest();
}

QString CRecord::CutNameAt(const QPoint& viewportPoint) const
{
    const QModelIndex at = m_list->indexAt(viewportPoint);
    if (!at.isValid())
        return {};
    const QModelIndex name = at.siblingAtColumn(kFileNameColumn);
    const QString text = name.data().toString();
    // The cell's room for text: its width less the view's margins on both sides.
    const int margin = m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
    const int room = m_list->visualRect(name).width() - 2 * margin;
    return m_list->fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

void CRecord::FollowCurrentRecord()
{
    const int row = CurrentRecordIndex;
    if (row < 0 || row >= rowCount() || (m_list->currentIndex().row() == row && m_list->topLevelItem(row)->isSelected()))
        return;
    m_following = true;
    m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollToItem(m_list->topLevelItem(row));
    // Selecting it later is no new preview either.
    m_focusBeforeChange = row;
    m_following = false;
}

bool CRecord::OpenRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CurrentRecordIndex = row;
    CurrentRecordName = cell(row, kFileNameColumn);
    CurrentRecordNumber = cell(row, kNumberColumn);
    m_selectedRecordPath = RecordFolder + CurrentRecordName;
    sendOpenRequest();
    return true;
}

void CRecord::SelectPreviousRecord()
{
    stepToRecord(CurrentRecordIndex - 1);
}

void CRecord::SelectNextRecord()
{
    stepToRecord(CurrentRecordIndex + 1);
}

void CRecord::SelectRecord(int row)
{
    stepToRecord(row);
}

void CRecord::stepToRecord(int row)
{
    // However quickly Previous/Next arrive, only rows of the list are opened.
    if (row < 0 || row >= rowCount())
        return;
    CurrentRecordIndex = row;
    CurrentRecordName = cell(row, kFileNameColumn);
    CurrentRecordNumber = cell(row, kNumberColumn);
    PreviewRecord(CurrentRecordName);
    postOpenRequest();
}

void CRecord::sendOpenRequest()
{
    QEvent request(kOpenRecordEvent);
    QCoreApplication::sendEvent(openTarget(), &request);
}

void CRecord::postOpenRequest()
{
    QCoreApplication::postEvent(openTarget(), new QEvent(kOpenRecordEvent));
}

// ---------------------------------------------------------------- look

void CRecord::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(0, 0, SkinPixmap(kBackgroundBitmap));
    painter.setPen(Qt::white);
    painter.setFont(font());
    const struct {
        int x;
        QString text;
    } labels[] = {
        {kNumberLabelX, QStringLiteral("No.")},
        {kFileNameLabelX, UiText(kTextFileName)},
        {kEventLabelX, UiText(kTextEvent)},
    };
    for (const auto& label : labels) {
        const QRect area(QPoint(label.x, kLabelTop), rect().bottomRight());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, label.text);
    }
    // A folder of one camera lists as it always has; the Type column is
    // named once a row holds several channels.
    if (m_hasCaptures)
        painter.drawText(QRect(QPoint(kTypeLabelX, kLabelTop), rect().bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                         PlayerText(kPlayerTextChannelType));
}

void CRecord::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    setMask(PanelOutlineRegion());
}

void CRecord::keyPressEvent(QKeyEvent* event)
{
    // Return presses the panel's default button, LOAD (on a selected row of
    // the list it opens the row, see eventFilter). Escape would close a
    // dialog; this one is a panel, so the main window decides.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_loadButton->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
