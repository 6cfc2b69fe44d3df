/*
 * A frameless dialog that searches an export span for faces and number plates on a worker thread,
 * then lets the user review and edit the result before accepting it. StartScan runs
 * PrivacySpanParts and ScanSpanForPrivacy on a QThread. Its callbacks post progress and sampled
 * previews back to the GUI thread with queued calls, and store every working frame as JPEG in
 * m_frames under m_framesMutex. scanEnded receives the plan, enables the controls and shows a
 * frame. From then on ShowFrame and refresh draw the plan's boxes over the stored frames, while
 * Command, the slider, the camera list and the picture's signals edit or move through the plan. A
 * shared atomic flag set by reject or the destructor stops the scan, and the dialog closes only
 * after scanEnded has run.
 */
#include "blurreviewdialog.h"

#include "blurreviewpicture.h"
#include "keytable.h"
#include "playerids.h"
#include "playertexts.h"
#include "privacyfinder.h"
#include "privacyscan.h"
#include "privacyspan.h"
#include "privacytracker.h"
#include "skincheckbox.h"

#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The export dialog's look, with a slider for the span.
constexpr char kStyle[] =
    "BlurReviewDialog { background: #1b1f24; border: 1px solid #34cdf2; }"
    "QLabel { color: #d8dde3; }"
    "QLabel#title { color: #ffffff; font-weight: bold; font-size: 15px; }"
    "QLabel#hint, QLabel#time { color: #9aa3ad; }"
    "QLabel#warning { color: #f2b234; }"
    "QLabel#status[failed=\"true\"] { color: #ff8a7a; }"
    "QComboBox { color: #d8dde3; background: #2d3239; border: 1px solid #454c56; border-radius: 3px; padding: 3px 8px; }"
    "QComboBox QAbstractItemView { color: #d8dde3; background: #2d3239; selection-background-color: #2ea8c8; }"
    "QProgressBar { background: #101215; border: 1px solid #3a4049; border-radius: 3px; height: 14px;"
    " color: #d8dde3; text-align: center; }"
    "QProgressBar::chunk { background: #34cdf2; border-radius: 2px; }"
    "QSlider::groove:horizontal { height: 4px; background: #3a4049; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: #34cdf2; border-radius: 2px; }"
    "QSlider::handle:horizontal { width: 12px; margin: -5px 0; background: #d8dde3; border-radius: 6px; }"
    "QPushButton { background: #2d3239; color: #d8dde3; border: 1px solid #454c56; border-radius: 3px;"
    " padding: 5px 16px; }"
    "QPushButton:hover { border-color: #34cdf2; }"
    "QPushButton:default { border-color: #34cdf2; }"
    "QPushButton:disabled { color: #6a727c; }";

// The preview frames are kept compressed: a 20 s span of two cameras holds a thousand of them.
constexpr int kPreviewQuality = 85;
// How often the search's picture is shown while it runs.
constexpr qint64 kScanPreviewMs = 250;
// Frames a skip moves over, at 25 frames a second: 3 s and 30 s as the player's arrows.
constexpr double kSkipSeconds = 3.0;
constexpr double kLongSkipSeconds = 30.0;

// Rounds to tenths first so a carry goes into the minutes. For example, 75.36 s gives 754 tenths
// and "1:15.4", and 59.96 s gives "1:00.0". Minutes are not padded; seconds always have two
// digits.
QString secondsText(double seconds)
{
    const int tenths = int(std::lround(seconds * 10));
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}
}  // namespace

// The cancel flag lives in a shared_ptr, and StartScan copies that pointer into the worker lambda.
BlurReviewDialog::BlurReviewDialog(const ClipExportRequest& request, QWidget* parent)
    : QDialog(parent), m_request(request), m_cancel(std::make_shared<std::atomic<bool>>(false))
{
    setWindowTitle(PlayerText(kPlayerTextBlurFacesPlates));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(kStyle));

    auto* title = new QLabel(PlayerText(kPlayerTextBlurFacesPlates), this);
    title->setObjectName(QStringLiteral("title"));
    // Said before anything is found, so no one takes the boxes for a guarantee.
    auto* warning = new QLabel(PlayerText(kPlayerTextBlurCheckWarning), this);
    warning->setObjectName(QStringLiteral("warning"));
    warning->setWordWrap(true);
    m_picture = new BlurReviewPicture(this);
    m_status = new QLabel(PlayerText(kPlayerTextFindingFacesPlates), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1000);
    m_progress->setFormat(QStringLiteral("%p %"));
    m_cameras = new QComboBox(this);
    // Index 0 is the front camera and index i is request.channels[i - 1]. The offset arithmetic
    // when switching cameras depends on this order. A channel word such as "rear-left" becomes
    // "Rear left".
    m_cameras->addItem(PlayerText(kPlayerTextFrontCamera));
    for (const ClipExportChannel& channel : request.channels) {
        QString word = QString::fromStdString(channel.word).replace(u'-', u' ');
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
        m_cameras->addItem(word);
    }
    m_cameras->setVisible(m_cameras->count() > 1);
    m_slider = new QSlider(Qt::Horizontal, this);
    // Without focus the slider does not take the arrow keys, so they reach keyPressEvent and its
    // review commands.
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(QStringLiteral("00:00.0 / 00:00.0")) + 8);
    m_kind = new QComboBox(this);
    m_kind->addItem(PlayerText(kPlayerTextFace));
    m_kind->addItem(PlayerText(kPlayerTextNumberPlate));
    // Boxes drawn by hand are number plates unless the user picks Face; AddDrawn maps index 0 to
    // Face and any other index to Plate.
    m_kind->setCurrentIndex(1);
    m_kind->setFocusPolicy(Qt::NoFocus);
    m_remove = new QPushButton(PlayerText(kPlayerTextRemoveBox), this);
    m_remove->setFocusPolicy(Qt::NoFocus);
    m_blurred = new SkinCheckBox(PlayerText(kPlayerTextShowBlurred), this);
    m_blurred->setFocusPolicy(Qt::NoFocus);
    auto* hint = new QLabel(PlayerText(kPlayerTextBlurHint), this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    m_summary = new QLabel(this);
    m_use = new QPushButton(PlayerText(kPlayerTextUseBoxes), this);
    m_use->setDefault(true);
    m_use->setEnabled(false);
    m_cancelButton = new QPushButton(PlayerText(kPlayerTextCancel), this);

    auto* scrub = new QHBoxLayout;
    scrub->addWidget(m_cameras);
    scrub->addWidget(m_slider, 1);
    scrub->addWidget(m_time);
    auto* tools = new QHBoxLayout;
    tools->addWidget(m_kind);
    tools->addWidget(m_remove);
    tools->addWidget(m_blurred);
    tools->addStretch();
    tools->addWidget(m_summary);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hint, 1);
    buttons->addWidget(m_use);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(warning);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addLayout(scrub);
    layout->addLayout(tools);
    layout->addLayout(buttons);
    resize(1000, 720);

    // Plays by showing the next frame on each tick and stops at the last frame. Command resets the
    // interval from the camera's measured frame rate before each start.
    m_player = new QTimer(this);
    m_player->setInterval(40);
    connect(m_player, &QTimer::timeout, this, [this] {
        if (!m_plan || m_frame + 1 >= int(m_plan->cameras[std::size_t(m_camera)].frameSeconds.size()))
            m_player->stop();
        else
            ShowFrame(m_camera, m_frame + 1);
    });
    // ShowFrame sets the slider with its signals blocked, so this handler runs only for the user's
    // own moves.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (value != m_frame)
            ShowFrame(m_camera, value);
    });
    // Converts the current frame's time into the other camera's time through the channel offsets,
    // where the front camera's offset is 0. For example, front at 10.0 s, switching to a channel
    // with offset 0.5, gives 9.5 s. A negative FrameAt result is clamped to frame 0.
    connect(m_cameras, &QComboBox::currentIndexChanged, this, [this](int camera) {
        if (!m_plan || camera == m_camera || camera < 0)
            return;
        // The same moment on the other camera.
        const double seconds = m_plan->cameras[std::size_t(m_camera)].frameSeconds.empty()
            ? 0
            : m_plan->cameras[std::size_t(m_camera)].frameSeconds[std::size_t(m_frame)]
                + (m_camera == 0 ? 0 : m_request.channels[std::size_t(m_camera - 1)].offsetSeconds)
                - (camera == 0 ? 0 : m_request.channels[std::size_t(camera - 1)].offsetSeconds);
        const int frame = m_plan->FrameAt(camera, seconds);
        ShowFrame(camera, std::max(0, frame));
    });
    connect(m_picture, &BlurReviewPicture::boxClicked, this, [this](int track) { m_picture->SetChosen(track); });
    connect(m_picture, &BlurReviewPicture::boxDrawn, this, &BlurReviewDialog::AddDrawn);
    connect(m_remove, &QPushButton::clicked, this, &BlurReviewDialog::RemoveChosen);
    connect(m_blurred, &QCheckBox::toggled, m_picture, &BlurReviewPicture::SetBlurred);
    connect(m_use, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes through the overridden reject, which defers closing while the scan runs.
    connect(m_cancelButton, &QPushButton::clicked, this, &BlurReviewDialog::reject);
    // Everything that works on the finished plan waits for it; the picture shows the search meanwhile.
    for (QWidget* w : {static_cast<QWidget*>(m_slider), static_cast<QWidget*>(m_kind), static_cast<QWidget*>(m_remove),
                       static_cast<QWidget*>(m_blurred), static_cast<QWidget*>(m_cameras),
                       static_cast<QWidget*>(m_picture)})
        w->setEnabled(false);
}

// Sets the flag and blocks until the worker returns. The worker captures this and writes m_frames,
// so it must not outlive the dialog.
BlurReviewDialog::~BlurReviewDialog()
{
    if (m_thread) {
        m_cancel->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

// The scan starts at the first show only; m_started keeps later shows from starting it again.
void BlurReviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_started)
        StartScan();
}

void BlurReviewDialog::StartScan()
{
    if (m_started)
        return;
    m_started = true;
    // Sizes the outer vector (front plus one per channel) before the thread starts, so the worker
    // only resizes the inner per-camera vectors.
    m_frames.assign(m_request.channels.size() + 1, {});
    const ClipExportRequest request = m_request;
    const auto cancel = m_cancel;
    m_thread = QThread::create([this, request, cancel] {
        std::string why;
        // Across recordings the span is scrubbed as one: every share of every camera, one track per
        // face however many files it crosses.
        std::optional<PrivacyPlan> plan;
        // If the span cannot be split into parts, plan stays empty and why carries the reason,
        // which scanEnded shows as the failure.
        if (const auto parts = PrivacySpanParts(request, &why)) {
            PrivacyFinder finder;
            // Scales the fraction to the progress bar's 0–1000 range. Once the flag is set, the
            // callback returns false to the scan.
            const auto progress = [this, cancel](double fraction) {
                QMetaObject::invokeMethod(
                    this, [this, fraction] { m_progress->setValue(int(std::lround(fraction * 1000))); },
                    Qt::QueuedConnection);
                return !cancel->load();
            };
            // What the cameras searched before this one found, for the running count.
            auto done = std::make_shared<std::vector<PrivacyCounts>>(m_frames.size());
            // An invalid timer shows the first frame at once; after that a preview goes out at
            // most every kScanPreviewMs.
            auto lastShown = std::make_shared<QElapsedTimer>();
            const auto keep = [this, done, lastShown](const PrivacyScanFrame& scanned) {
                (*done)[std::size_t(scanned.camera)] = scanned.tracker.SoFar();
                // The search shows where it is, a few times a second: the frame it looks at, the
                // boxes it follows there and what it has found so far.
                if (!lastShown->isValid() || lastShown->elapsed() > kScanPreviewMs) {
                    lastShown->start();
                    PrivacyCounts found;
                    // Sums the latest count of every camera. For example, a finished front camera
                    // with 3 faces and a channel with 2 so far gives 5 faces.
                    for (const PrivacyCounts& counts : *done) {
                        found.faces += counts.faces;
                        found.plates += counts.plates;
                        found.framesWithBoxes += counts.framesWithBoxes;
                    }
                    // Copies the image, boxes and counts into the queued call, so the GUI thread
                    // draws from its own values.
                    QMetaObject::invokeMethod(
                        this,
                        [this, camera = scanned.camera, working = scanned.working, size = scanned.pictureSize,
                         boxes = scanned.tracker.Following(scanned.pictureSize), found, seconds = scanned.seconds] {
                            showSearch(camera, working, size, boxes, found, seconds);
                        },
                        Qt::QueuedConnection);
                }
                // Encodes before taking the lock, so the mutex is held only for the store. Frames
                // arriving past the end grow the vector, and any gaps stay empty, which
                // workingFrame turns into a null image.
                QByteArray jpeg;
                QBuffer buffer(&jpeg);
                buffer.open(QIODevice::WriteOnly);
                scanned.working.save(&buffer, "JPEG", kPreviewQuality);
                std::lock_guard lock(m_framesMutex);
                std::vector<QByteArray>& frames = m_frames[std::size_t(scanned.camera)];
                if (int(frames.size()) <= scanned.frame)
                    frames.resize(std::size_t(scanned.frame) + 1);
                frames[std::size_t(scanned.frame)] = std::move(jpeg);
            };
            plan = ScanSpanForPrivacy(*parts, finder, progress, keep, &why);
        }
        // The plan is null when the span or the scan failed; failure then holds the reason.
        std::shared_ptr<PrivacyPlan> shared = plan ? std::make_shared<PrivacyPlan>(std::move(*plan)) : nullptr;
        const QString failure = QString::fromStdString(why);
        QMetaObject::invokeMethod(this, [this, shared, failure] { scanEnded(shared, failure); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("blur-scan"));
    m_thread->start();
}

// Ignored once the plan exists, so a preview queued before the scan ended cannot replace the
// review.
void BlurReviewDialog::showSearch(int camera, const QImage& working, QSize pictureSize,
                                  const std::vector<PrivacyBox>& boxes, const PrivacyCounts& found, double seconds)
{
    if (m_plan)
        return;
    {
        // Blocked so that moving the list to the searched camera does not run the camera-switch
        // handler.
        const QSignalBlocker blocker(m_cameras);
        m_cameras->setCurrentIndex(camera);
    }
    m_picture->SetFrame(working, pictureSize, boxes);
    m_summary->setText(PlayerCountText(kPlayerTextBlurSummary, {found.faces, found.plates, found.framesWithBoxes}));
    // The span's time as the finished review shows it: from its first frame.
    if (!m_searchStart || m_searchCamera != camera)
        m_searchStart = seconds;
    m_searchCamera = camera;
    const double length = m_request.to.value_or(0) - m_request.from.value_or(0);
    // For a span from 100 to 120 s, a frame at 105.3 s with a start of 100.1 s reads "0:05.2 /
    // 0:20.0".
    m_time->setText(secondsText(std::max(0.0, seconds - *m_searchStart)) + " / " + secondsText(std::max(0.0, length)));
    ++m_searchShown;
}

void BlurReviewDialog::scanEnded(std::shared_ptr<PrivacyPlan> plan, const QString& failure)
{
    // Joins and clears the thread first, so a later reject closes at once instead of waiting for a
    // scan.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    // This is where a cancelled scan closes the dialog, whatever plan arrived.
    if (m_cancel->load()) {
        done(QDialog::Rejected);
        return;
    }
    m_progress->hide();
    if (!plan) {
        m_failure = failure;
        m_status->setProperty("failed", true);
        m_status->setText(failure);
        // Re-polishing makes the style sheet pick up the new "failed" property for its red status
        // rule.
        m_status->style()->unpolish(m_status);
        m_status->style()->polish(m_status);
        emit scanFinished(false);
        return;
    }
    m_status->hide();
    m_plan = std::move(plan);
    for (QWidget* w : {static_cast<QWidget*>(m_slider), static_cast<QWidget*>(m_kind), static_cast<QWidget*>(m_remove),
                       static_cast<QWidget*>(m_blurred), static_cast<QWidget*>(m_cameras),
                       static_cast<QWidget*>(m_picture)})
        w->setEnabled(true);
    m_use->setEnabled(true);
    m_use->setFocus();
    // It opens where a box was kept without a find: what most needs a look.
    ShowFrame(0, std::max(0, m_plan->FirstUnsureFrame(0)));
    emit scanFinished(true);
}

// Returns a copy of the edited plan, or null if no scan has finished.
std::shared_ptr<const PrivacyPlan> BlurReviewDialog::Plan() const
{
    return m_plan ? std::make_shared<const PrivacyPlan>(*m_plan) : nullptr;
}

// Locks because the worker may still be storing frames. An index out of range gives a null image.
QImage BlurReviewDialog::workingFrame(int camera, int frame) const
{
    std::lock_guard lock(m_framesMutex);
    if (camera < 0 || camera >= int(m_frames.size()) || frame < 0 || frame >= int(m_frames[std::size_t(camera)].size()))
        return {};
    return QImage::fromData(m_frames[std::size_t(camera)][std::size_t(frame)], "JPEG");
}

// Clamps the frame, so the skip commands can pass values past either end. A camera with no frames
// shows frame 0. Both widgets are updated with signals blocked so their handlers do not run again.
void BlurReviewDialog::ShowFrame(int camera, int frame)
{
    if (!m_plan || camera < 0 || camera >= int(m_plan->cameras.size()))
        return;
    const PrivacyCamera& shown = m_plan->cameras[std::size_t(camera)];
    const int count = int(shown.frameSeconds.size());
    m_camera = camera;
    m_frame = count > 0 ? std::clamp(frame, 0, count - 1) : 0;
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, std::max(0, count - 1));
        m_slider->setValue(m_frame);
    }
    {
        const QSignalBlocker blocker(m_cameras);
        m_cameras->setCurrentIndex(camera);
    }
    refresh();
}

// Times are shown from the camera's first frame. The summary now comes from the plan, replacing
// the running count of the search.
void BlurReviewDialog::refresh()
{
    if (!m_plan)
        return;
    const PrivacyCamera& shown = m_plan->cameras[std::size_t(m_camera)];
    m_picture->SetFrame(workingFrame(m_camera, m_frame), shown.pictureSize, m_plan->BoxesAt(m_camera, m_frame));
    if (!shown.frameSeconds.empty())
        m_time->setText(secondsText(shown.frameSeconds[std::size_t(m_frame)] - shown.frameSeconds.front()) + " / "
                        + secondsText(shown.frameSeconds.back() - shown.frameSeconds.front()));
    const PrivacyCounts counts = m_plan->Counts();
    m_summary->setText(PlayerCountText(kPlayerTextBlurSummary, {counts.faces, counts.plates, counts.framesWithBoxes}));
}

QString BlurReviewDialog::SummaryText() const
{
    return m_summary->text();
}

void BlurReviewDialog::RemoveChosen()
{
    // A chosen value of 0 means no box is chosen, so there is nothing to remove.
    if (!m_plan || m_picture->Chosen() == 0)
        return;
    m_plan->RemoveTrack(m_camera, m_picture->Chosen());
    m_picture->SetChosen(0);
    refresh();
}

void BlurReviewDialog::AddDrawn(const QRectF& box)
{
    // An empty rectangle adds nothing.
    if (!m_plan || box.isEmpty())
        return;
    const PrivacyCamera& camera = m_plan->cameras[std::size_t(m_camera)];
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    PrivacyTrack track;
    track.kind = m_kind->currentIndex() == 0 ? PrivacyKind::Face : PrivacyKind::Plate;
    track.drawn = true;
    const int cameraIndex = m_camera;
    // Follows the box from the current frame across the whole camera on the GUI thread, under a
    // wait cursor, reading the stored JPEG frames. If no boxes result, no track is added;
    // otherwise the new track becomes the chosen one.
    track.boxes = PrivacyTracker::Follow([this, cameraIndex](int i) { return workingFrame(cameraIndex, i); },
                                         int(camera.frameSeconds.size()), m_frame, box, camera.workingScale,
                                         camera.pictureSize);
    QGuiApplication::restoreOverrideCursor();
    if (track.boxes.empty())
        return;
    m_picture->SetChosen(m_plan->AddTrack(m_camera, std::move(track)));
    refresh();
}

void BlurReviewDialog::Command(int command)
{
    using namespace PlayerKeyCommand;
    if (!m_plan)
        return;
    const PrivacyCamera& shown = m_plan->cameras[std::size_t(m_camera)];
    const int count = int(shown.frameSeconds.size());
    // Measures frames per second from the frame times. For example, 501 frames over 20 s give 25
    // fps, so a 3 s skip moves lround(75) = 75 frames. The 1e-3 floor avoids dividing by zero, and
    // with at most one frame it stays at 25.
    double fps = 25;
    if (count > 1)
        fps = (count - 1) / std::max(1e-3, shown.frameSeconds.back() - shown.frameSeconds.front());
    const auto moveTo = [&](int frame) {
        m_player->stop();
        ShowFrame(m_camera, frame);
    };
    switch (command) {
    case kPlayPause:
        if (m_player->isActive()) {
            m_player->stop();
        } else {
            // Play at the last frame starts again from the first.
            if (m_frame + 1 >= count)
                ShowFrame(m_camera, 0);
            m_player->setInterval(int(std::lround(1000 / fps)));
            m_player->start();
        }
        break;
    case PlayerId::kSkipBack: moveTo(m_frame - int(std::lround(kSkipSeconds * fps))); break;
    case PlayerId::kSkipForward: moveTo(m_frame + int(std::lround(kSkipSeconds * fps))); break;
    case kLongSkipBack: moveTo(m_frame - int(std::lround(kLongSkipSeconds * fps))); break;
    case kLongSkipForward: moveTo(m_frame + int(std::lround(kLongSkipSeconds * fps))); break;
    case PlayerId::kFrameBack: moveTo(m_frame - 1); break;
    case PlayerId::kFrameForward: moveTo(m_frame + 1); break;
    case PlayerId::kToStart: moveTo(0); break;
    case PlayerId::kToEnd: moveTo(count - 1); break;
    case kReviewRemoveBox: RemoveChosen(); break;
    case kReviewShowBlurred: m_blurred->toggle(); break;
    // Switches between the only two kinds, Face (0) and Plate (1).
    case kReviewDrawKind: m_kind->setCurrentIndex(1 - m_kind->currentIndex()); break;
    default: break;
    }
}

void BlurReviewDialog::keyPressEvent(QKeyEvent* event)
{
    if (const int command = ReviewCommandForKey(event->keyCombination()); command != 0) {
        Command(command);
        event->accept();
        return;
    }
    // Keys with no review command go to QDialog, so Escape still reaches the overridden reject.
    QDialog::keyPressEvent(event);
}

void BlurReviewDialog::reject()
{
    // While scanning, this only asks the scan to stop and disables Cancel; scanEnded later sees
    // the flag and closes the dialog as rejected.
    if (m_thread) {
        // Closes once the scan has stopped.
        m_cancel->store(true);
        m_cancelButton->setEnabled(false);
        return;
    }
    QDialog::reject();
}
