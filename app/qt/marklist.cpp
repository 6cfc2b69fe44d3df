/*
 * Builds a framed panel with a title row, a three-column tree of marks, and a label that stands in
 * for the tree when there are no rows, above Rename and Delete buttons. Each row carries its
 * mark's id under kIdRole in column 0. Clicks, double clicks, the buttons and the Delete key all
 * read that id and only emit it, leaving the change to whoever listens. SetRows rebuilds every row
 * but keeps the chosen mark chosen, and UpdateButtons enables Rename and Delete only while a row
 * is chosen. The constructor calls Relabel before the first SetRows so every text is set before
 * anything shows.
 */
#include "marklist.h"

#include "playertexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A role above Qt::UserRole, so the id rides along with the item without being one of its
// displayed texts.
constexpr int kIdRole = Qt::UserRole + 1;

// The skin's night colours: a slate panel edged in the accent blue, light grey text,
// the mark's mint beside the title.
const char* const kStyle = R"(
MarkList { background: #161c23; border: 1px solid #3f86c4; border-radius: 6px; }
QLabel#markListTitle { color: #e8edf2; font-weight: bold; font-size: 13px; }
QLabel#markListPin { color: #5fe3a1; font-size: 13px; }
QLabel#markListEmpty { color: #8a97a6; font-size: 11px; }
QTreeWidget { background: #1d252e; alternate-background-color: #222b35; color: #d8dde3; border: none;
              font-size: 11px; selection-background-color: #3f86c4; selection-color: #ffffff; outline: none; }
QHeaderView::section { background: #26313c; color: #9fb0c2; border: none; border-right: 1px solid #161c23;
                       padding: 2px 4px; font-size: 10px; }
QPushButton { background: #26313c; color: #d8dde3; border: 1px solid #3a4a5c; border-radius: 3px;
              padding: 3px 10px; font-size: 11px; }
QPushButton:hover { border-color: #3f86c4; }
QPushButton:disabled { color: #5d6a78; }
QPushButton#markListClose { border: none; background: transparent; color: #9fb0c2; font-size: 14px; padding: 0 4px; }
QPushButton#markListClose:hover { color: #ffffff; }
)";
}  // namespace

MarkList::MarkList(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("markList"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));

    auto* pin = new QLabel(QStringLiteral(u"\u25C6"), this);
    pin->setObjectName(QStringLiteral("markListPin"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("markListTitle"));
    m_close = new QPushButton(QStringLiteral(u"\u2715"), this);
    m_close->setObjectName(QStringLiteral("markListClose"));
    // With Qt::NoFocus, clicking the close button leaves keyboard focus where it was.
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("markListTree"));
    m_tree->setColumnCount(3);
    m_tree->setRootIsDecorated(false);
    m_tree->setAlternatingRowColors(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->header()->setStretchLastSection(true);
    m_tree->header()->setSectionsMovable(false);
    m_tree->setColumnWidth(0, 62);
    m_tree->setColumnWidth(1, 112);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        emit goRequested(item->data(0, kIdRole).toLongLong());
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        emit renameRequested(item->data(0, kIdRole).toLongLong());
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &MarkList::UpdateButtons);

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("markListEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);

    m_rename = new QPushButton(this);
    m_delete = new QPushButton(this);
    // These buttons take no focus either, so a click leaves focus where it was instead of taking
    // it away from the list.
    for (QPushButton* button : {m_rename, m_delete})
        button->setFocusPolicy(Qt::NoFocus);
    connect(m_rename, &QPushButton::clicked, this, [this] {
        // ChosenId returns 0 for no selection, so nothing is emitted without a chosen row; this
        // also means a mark with id 0 could never be acted on from here.
        if (const qint64 id = ChosenId())
            emit renameRequested(id);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (const qint64 id = ChosenId())
            emit deleteRequested(id);
    });

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(pin);
    head->addWidget(m_title, 1);
    head->addWidget(m_close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_rename);
    buttons->addWidget(m_delete);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    layout->addLayout(head);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_empty, 1);
    layout->addLayout(buttons);
    Relabel();
    SetRows({});
}

void MarkList::Relabel()
{
    m_title->setText(PlayerText(kPlayerTextMarks));
    m_tree->setHeaderLabels({PlayerText(kPlayerTextMarkTime), PlayerText(kPlayerTextMarkPlace),
                             PlayerText(kPlayerTextMarkNote)});
    m_empty->setText(PlayerText(kPlayerTextNoMarks));
    m_rename->setText(PlayerText(kPlayerTextRenameMark));
    m_delete->setText(PlayerText(kPlayerTextDeleteMark));
}

void MarkList::SetRows(const std::vector<Row>& rows)
{
    // The selection has to be read before clear(), which deletes the items and the selection with
    // them. For example, if id 7 was chosen and the new rows have ids 5, 7 and 9, the row for 7
    // comes back selected.
    const qint64 chosen = ChosenId();
    m_tree->clear();
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem(m_tree, {row.time, row.place, row.note});
        item->setData(0, kIdRole, row.id);
        for (int column = 0; column < 3; ++column)
            item->setToolTip(column, row.tip);
        if (row.id == chosen)
            item->setSelected(true);
    }
    // The tree and the empty label share the stretch slot, and only one of them is visible at a
    // time.
    m_tree->setVisible(!rows.empty());
    m_empty->setVisible(rows.empty());
    // Called directly so the buttons match the rebuilt rows, whatever selection signals clear()
    // and setSelected emitted.
    UpdateButtons();
}

qint64 MarkList::ChosenId() const
{
    const QList<QTreeWidgetItem*> chosen = m_tree->selectedItems();
    // In single-selection mode the list holds at most one item, so its first entry is the chosen
    // one.
    return chosen.isEmpty() ? 0 : chosen.first()->data(0, kIdRole).toLongLong();
}

void MarkList::UpdateButtons()
{
    const bool any = ChosenId() != 0;
    m_rename->setEnabled(any);
    m_delete->setEnabled(any);
}

void MarkList::keyPressEvent(QKeyEvent* event)
{
    // Delete acts only while a row is chosen. Any other key goes to QFrame, which ignores it, so
    // it carries on to the parent window.
    if (event->key() == Qt::Key_Delete && ChosenId()) {
        emit deleteRequested(ChosenId());
        return;
    }
    QFrame::keyPressEvent(event);
}
