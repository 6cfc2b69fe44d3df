#pragma once
// The clip export's small window: which span goes out, the MP4 and report choices, the
// examiner the report names and the folder the clip goes to (shown, and choosable, before
// the export starts), a progress bar while RunClipExport works on a thread of its own, and
// the folder to open at the end. ClipExportController makes one per export (deleted on close); the worker thread
// only calls the export and posts its progress back, never touching a widget.
#include "clipexport.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QUrl;

class ClipExportDialog : public QDialog {
    Q_OBJECT
public:
    // Seams for tests: the export itself and the opening of the folder (null: the real ones).
    // Set on the UI thread while no export runs; the runner is then called on the worker.
    using Runner = std::function<ClipExportResult(const ClipExportRequest&, const ClipExportProgress&)>;
    using FolderOpener = std::function<bool(const QUrl&)>;
    static Runner runner;
    static FolderOpener folderOpener;
    // The review of the blur (null: BlurReviewDialog, modal): the corrected plan, or null when the
    // user cancelled it. A seam for tests, as the two above.
    using Reviewer = std::function<std::shared_ptr<const PrivacyPlan>(const ClipExportRequest&, QWidget* parent)>;
    static Reviewer reviewer;

    // request carries the span; the dialog adds the choices of its check boxes, the
    // examiner and the folder. spanText says in one line what goes out ("REC0003.asf ·
    // 00:00:12 – 00:00:32"); clipName names the clip's folder ("REC0003_12.0-32.0"; empty:
    // from the request's span).
    ClipExportDialog(const ClipExportRequest& request, const QString& spanText, QWidget* parent,
                     const QString& clipName = QString());
    // Cancels a running export and waits for its thread.
    ~ClipExportDialog() override;

    const ClipExportRequest& Request() const { return m_request; }
    bool IsRunning() const { return m_thread != nullptr; }
    // The last export's result, once one has finished.
    const ClipExportResult& Result() const { return m_result; }

    QCheckBox* Mp4Choice() const { return m_mp4; }
    QCheckBox* ReportChoice() const { return m_report; }
    QCheckBox* BlurChoice() const { return m_blur; }
    QString BlurSummaryText() const;
    QProgressBar* Progress() const { return m_progress; }
    QPushButton* ExportButton() const { return m_export; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* OpenFolderButton() const { return m_openFolder; }
    QPushButton* ChooseFolderButton() const { return m_choose; }
    QLineEdit* ExaminerField() const { return m_examiner; }
    // Where the clip goes, as the dialog shows it.
    QString DestinationText() const;
    QString StatusText() const;

    void StartExport();
    // While running: asks the export to stop, and closes once it has. Otherwise closes.
    void CancelExport();
    void OpenFolder();
    // Asks for the folder the clip goes into (UiSeam::ChooseFolder); one on the card is refused.
    void ChooseFolder();
    // Opens the review of the blur; ticks the choice with its plan, or unticks it when cancelled.
    void ReviewBlur();

signals:
    // The export's thread has ended (also after a cancel).
    void exportFinished(int exitCode);

public slots:
    void reject() override;

private:
    void showProgress(double fraction, const QString& stage);
    void showResult(const ClipExportResult& result);
    void showDestination();
    void showStatus(const QString& text, bool failed);
    void setChoicesEnabled(bool enabled);

    ClipExportRequest m_request;
    ClipExportResult m_result;
    QThread* m_thread = nullptr;
    // Written by the UI thread, read by the worker's progress callback.
    std::shared_ptr<std::atomic<bool>> m_cancelRequested;
    bool m_closeWhenDone = false;

    QLabel* m_span = nullptr;
    QCheckBox* m_mp4 = nullptr;
    QCheckBox* m_report = nullptr;
    QCheckBox* m_blur = nullptr;
    QLabel* m_blurSummary = nullptr;
    std::shared_ptr<const PrivacyPlan> m_blurPlan;
    QLineEdit* m_examiner = nullptr;
    QLabel* m_destination = nullptr;
    QPushButton* m_choose = nullptr;
    QString m_clipName;
    QString m_folder;  // chosen folder the files go into; empty: a folder of their own
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_openFolder = nullptr;
};
