#pragma once
// The still from several frames of a box the user drew: made on a thread of its own (MakeStill,
// the command line's code) while the dialog shows that it works and offers Cancel, then shown
// beside the moment's frame enlarged the plain way, for the user to compare. Save asks for a
// folder and writes the three files the command line writes (WriteStill). StillFromFrames makes
// one per box (deleted on close). UI thread; the worker only calls MakeStill and posts back.
#include "stillexport.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

class StillDialog : public QDialog {
    Q_OBJECT
public:
    StillDialog(const StillRequest& request, QWidget* parent);
    ~StillDialog() override;

    // Starts making the still (from the first show on).
    void Start();
    bool Making() const { return m_thread != nullptr; }
    // The still once made well; exitCode says why not otherwise.
    const StillExportResult& Result() const { return m_result; }
    // Asks for a folder and writes the three files there; the folder, or empty when none was
    // chosen or the writing failed (the dialog then says why).
    QString Save();

    QLabel* Status() const { return m_status; }
    QLabel* FramePicture() const { return m_framePicture; }
    QLabel* StillPicture() const { return m_stillPicture; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* CloseButton() const { return m_close; }

signals:
    // The still was made well (the pictures show).
    void made();
    // The files were written into folder; stepsPath is the steps file among them.
    void saved(const QString& folder, const QString& stepsPath);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void finished();
    void centre();
    void showPictures();
    // The screen's room the dialog may take: that of the player's window.
    QRect screenRoom() const;

    StillRequest m_request;
    StillExportResult m_result;  // written by the worker, read once it has ended
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QThread* m_thread = nullptr;
    bool m_started = false;
    QLabel* m_status = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_frameCaption = nullptr;
    QLabel* m_stillCaption = nullptr;
    QLabel* m_framePicture = nullptr;
    QLabel* m_stillPicture = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
};
