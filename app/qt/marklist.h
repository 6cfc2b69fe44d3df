#pragma once
// The playing drive's marks as a small list over the window's right-hand
// panels: each mark's time, place and note; a click goes there, Rename… and
// Delete act on the chosen one. It only shows what it is given and says what
// the user asked through signals. Child of the main window, placed over the
// panel frame; UI thread.
#include <QFrame>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

class MarkList : public QFrame {
    Q_OBJECT
public:
    struct Row {
        qint64 id = 0;
        QString time, place, note;
        QString tip;  // the whole of it, as pointing at the row shows
    };

    explicit MarkList(QWidget* parent);

    void SetRows(const std::vector<Row>& rows);
    // The texts in the language in use.
    void Relabel();
    QTreeWidget* Tree() const { return m_tree; }
    QPushButton* RenameButton() const { return m_rename; }
    QPushButton* DeleteButton() const { return m_delete; }
    // The chosen mark's id, 0 for none.
    qint64 ChosenId() const;

signals:
    void goRequested(qint64 id);
    void renameRequested(qint64 id);
    void deleteRequested(qint64 id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateButtons();

    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
};
