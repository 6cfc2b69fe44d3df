#pragma once
// The review of a span before its blurred copy is made: first the faces and number plates are
// found and followed on every camera (ScanSpanForPrivacy on a thread of its own, with a progress
// bar and Cancel, as every export has; a span across recordings of a drive as one), the picture
// showing the frame searched with the boxes followed there and the count so far a few times a
// second; then the span can be scrubbed with the found boxes on the picture. A wrong box is chosen and removed, a missed one drawn with the mouse (and followed back
// and forth through the span like a found one), and the picture shown as the copy will be. The
// player's keys move in the span (ReviewCommandForKey). Its result is the corrected plan, which
// ClipExportDialog hands to the export. UI thread; the scan's thread only calls ScanForPrivacy and
// posts back.
#include "clipexport.h"
#include "privacyplan.h"

#include <QByteArray>
#include <QDialog>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BlurReviewPicture;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QThread;
class QTimer;

class BlurReviewDialog : public QDialog {
    Q_OBJECT
public:
    // request: the span (from, to) of the recording and its other cameras, as the export takes it.
    BlurReviewDialog(const ClipExportRequest& request, QWidget* parent);
    ~BlurReviewDialog() override;

    // Scans the span (from the first show on).
    void StartScan();
    bool Scanning() const { return m_thread != nullptr; }
    // The plan as corrected; null until the scan has ended well.
    std::shared_ptr<const PrivacyPlan> Plan() const;
    // Why the scan failed, or empty.
    QString Failure() const { return m_failure; }

    int Camera() const { return m_camera; }
    int Frame() const { return m_frame; }
    void ShowFrame(int camera, int frame);
    // The command of a review key (PlayerKeyCommand and the player's moves).
    void Command(int command);
    // Removes the chosen box's track.
    void RemoveChosen();
    // Follows a box drawn on the shown frame (picture pixels) through the span, of the kind chosen.
    void AddDrawn(const QRectF& box);

    BlurReviewPicture* Picture() const { return m_picture; }
    QProgressBar* Progress() const { return m_progress; }
    QPushButton* UseButton() const { return m_use; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    QCheckBox* BlurredChoice() const { return m_blurred; }
    QComboBox* KindChoice() const { return m_kind; }
    QSlider* Scrubber() const { return m_slider; }
    QString SummaryText() const;
    // How many times the search's picture was shown while it ran.
    int SearchShown() const { return m_searchShown; }

signals:
    void scanFinished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    void reject() override;

private:
    void scanEnded(std::shared_ptr<PrivacyPlan> plan, const QString& failure);
    void showSearch(int camera, const QImage& working, QSize pictureSize, const std::vector<PrivacyBox>& boxes,
                    const PrivacyCounts& found, double seconds);
    void refresh();
    QImage workingFrame(int camera, int frame) const;

    ClipExportRequest m_request;
    std::shared_ptr<PrivacyPlan> m_plan;
    // The scan's frames at its working size, JPEG-compressed, per camera: written by the scan's
    // thread under m_framesMutex, read by the UI thread once it has ended.
    mutable std::mutex m_framesMutex;
    std::vector<std::vector<QByteArray>> m_frames;
    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QString m_failure;
    bool m_started = false;
    std::optional<double> m_searchStart;  // the first frame shown of the camera searched
    int m_searchCamera = 0;
    int m_searchShown = 0;
    int m_camera = 0;
    int m_frame = 0;

    BlurReviewPicture* m_picture = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QComboBox* m_cameras = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_time = nullptr;
    QComboBox* m_kind = nullptr;
    QPushButton* m_remove = nullptr;
    QCheckBox* m_blurred = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_use = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QTimer* m_player = nullptr;
};
