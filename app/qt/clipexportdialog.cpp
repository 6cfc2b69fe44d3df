/*
 * Shows one clip request (its span, the MP4, report and blur choices, the examiner and the
 * destination folder), runs the export on a worker thread and reports the result. The constructor
 * builds the widgets and fills them from the request and the remembered settings. StartExport
 * copies the choices into m_request and hands a copy to a QThread; its progress callback queues
 * showProgress back to the UI thread and tells the export whether to go on, and showResult joins
 * and deletes the thread. A non-null m_thread marks a running export: ChooseFolder, ReviewBlur and
 * StartExport return at once while it is set. When set, the static runner, folderOpener and
 * reviewer hooks stand in for RunClipExport, QDesktopServices and the modal BlurReviewDialog.
 */
#include "clipexportdialog.h"

#include "blurreviewdialog.h"
#include "carddestination.h"
#include "filenamecodec.h"
#include "playersettings.h"
#include "playertexts.h"
#include "skincheckbox.h"
#include "uiseam.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

// Empty by default; StartExport falls back to RunClipExport when no runner is set.
ClipExportDialog::Runner ClipExportDialog::runner;
// When set, OpenFolder hands it the folder's URL instead of asking QDesktopServices to open it.
ClipExportDialog::FolderOpener ClipExportDialog::folderOpener;
// When set, ReviewBlur takes its plan from it (null for none) instead of running BlurReviewDialog
// modally.
ClipExportDialog::Reviewer ClipExportDialog::reviewer;

namespace {
// The window's own dark panel, in the skin's greys with its accent for the bar.
constexpr char kStyle[] =
    "ClipExportDialog { background: #1b1f24; border: 1px solid #34cdf2; }"
    "QLabel { color: #d8dde3; }"
    "QLabel#title { color: #ffffff; font-weight: bold; font-size: 15px; }"
    "QLabel#status[failed=\"true\"] { color: #ff8a7a; }"
    "QLabel#field { color: #9aa3ad; }"
    "QLabel#destination { color: #d8dde3; background: #101215; border: 1px solid #3a4049; border-radius: 3px;"
    " padding: 4px 6px; }"
    "QLineEdit { color: #d8dde3; background: #101215; border: 1px solid #3a4049; border-radius: 3px;"
    " padding: 4px 6px; selection-background-color: #2ea8c8; }"
    "QLineEdit:focus { border-color: #34cdf2; }"
    "QLineEdit:disabled { color: #6a727c; }"
    "QProgressBar { background: #101215; border: 1px solid #3a4049; border-radius: 3px; height: 14px;"
    " color: #d8dde3; text-align: center; }"
    "QProgressBar::chunk { background: #34cdf2; border-radius: 2px; }"
    "QPushButton { background: #2d3239; color: #d8dde3; border: 1px solid #454c56; border-radius: 3px;"
    " padding: 5px 16px; }"
    "QPushButton:hover { border-color: #34cdf2; }"
    "QPushButton:default { border-color: #34cdf2; }"
    "QPushButton:disabled { color: #6a727c; }";

// The user's home folder as "~", so a long path shows its telling end.
QString shortPath(const QString& path)
{
    // An empty home or a home of "/" is never shortened, since every path would then match.
    const QString home = QDir::homePath();
    // The match must end at a separator: with home /home/u, "/home/u/clips" becomes "~/clips",
    // while "/home/user" is returned unchanged.
    if (!home.isEmpty() && home != QLatin1String("/") && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}
}  // namespace

ClipExportDialog::ClipExportDialog(const ClipExportRequest& request, const QString& spanText, QWidget* parent,
                                   const QString& clipName)
    : QDialog(parent), m_request(request), m_cancelRequested(std::make_shared<std::atomic<bool>>(false)),
      m_clipName(clipName)
{
    // A clip name passed in is kept; otherwise it is built by ClipName from the request's span,
    // or, when from or to is missing, it is the recording file's base name.
    if (m_clipName.isEmpty()) {
        m_clipName = request.from && request.to
            ? DecodeFileName(QByteArray::fromStdString(ClipName(request.recording, *request.from, *request.to)))
            : QFileInfo(DecodeFileName(QByteArray::fromStdString(request.recording))).completeBaseName();
    }
    setWindowTitle(PlayerText(kPlayerTextExportClip));
    // Borderless like the main window, with the skin's accent as its edge.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(kStyle));
    setMinimumWidth(420);

    auto* title = new QLabel(PlayerText(kPlayerTextExportClip), this);
    title->setObjectName(QStringLiteral("title"));
    m_span = new QLabel(spanText, this);
    m_span->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Drawn by the skin, so a ticked box stays visibly ticked while the export runs.
    m_mp4 = new SkinCheckBox(PlayerText(kPlayerTextAlsoMp4), this);
    // The MP4 and report boxes start from the request's values; the blur box starts unticked,
    // because no plan exists yet.
    m_mp4->setChecked(request.mp4);
    m_report = new SkinCheckBox(PlayerText(kPlayerTextPdfReport), this);
    m_report->setChecked(request.report);
    // Ticking it opens the review; the copy it makes is the phone copy, blurred.
    m_blur = new SkinCheckBox(PlayerText(kPlayerTextBlurFacesPlates), this);
    m_blurSummary = new QLabel(this);
    m_blurSummary->setObjectName(QStringLiteral("field"));
    m_blurSummary->setWordWrap(true);
    m_blurSummary->hide();
    auto* examinerLabel = new QLabel(PlayerText(kPlayerTextExaminer), this);
    examinerLabel->setObjectName(QStringLiteral("field"));
    // The request's examiner wins; when it is empty, the name saved by WriteExportExaminer at the
    // last export start is filled in.
    m_examiner = new QLineEdit(request.examiner.empty() ? ReadExportExaminer()
                                                        : QString::fromStdString(request.examiner), this);
    m_examiner->setMaxLength(200);
    examinerLabel->setBuddy(m_examiner);
    auto* destinationLabel = new QLabel(PlayerText(kPlayerTextSaveTo), this);
    destinationLabel->setObjectName(QStringLiteral("field"));
    m_destination = new QLabel(this);
    m_destination->setObjectName(QStringLiteral("destination"));
    m_destination->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_destination->setMinimumWidth(260);
    m_choose = new QPushButton(PlayerText(kPlayerTextChooseFolder), this);
    // A folder chosen before, unless it would put this clip on its card.
    const QString remembered = request.clipsFolder.empty()
        ? ReadExportFolder()
        : DecodeFileName(QByteArray::fromStdString(request.clipsFolder));
    // A remembered folder that RefusedDestination rejects for this recording is dropped without a
    // message, leaving m_folder empty so the default clips folder is shown.
    if (!remembered.isEmpty() && !RefusedDestination(EncodeFileName(remembered), QByteArray::fromStdString(request.recording)))
        m_folder = remembered;
    m_progress = new QProgressBar(this);
    // The bar counts in thousandths so showProgress can map a fraction from 0 to 1 onto it: 0.4567
    // becomes 457.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%p %"));
    m_progress->hide();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->hide();

    m_export = new QPushButton(PlayerText(kPlayerTextExport), this);
    m_export->setDefault(true);
    m_openFolder = new QPushButton(PlayerText(kPlayerTextOpenFolder), this);
    m_openFolder->hide();
    m_cancel = new QPushButton(PlayerText(kPlayerTextCancel), this);

    // The dialog keeps its size from start to end: the bar, the status and the folder
    // button hold their places while hidden, so the window never jumps as they appear.
    for (QWidget* widget : {static_cast<QWidget*>(m_progress), static_cast<QWidget*>(m_status),
                            static_cast<QWidget*>(m_openFolder)}) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
    // Two lines are reserved, so a one-line status and a two-line result take the same height.
    m_status->setMinimumHeight(2 * m_status->fontMetrics().lineSpacing());
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_openFolder);
    buttons->addWidget(m_export);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(m_span);
    layout->addSpacing(4);
    layout->addWidget(m_mp4);
    layout->addWidget(m_report);
    auto* blurRow = new QHBoxLayout;
    blurRow->addWidget(m_blur);
    blurRow->addSpacing(10);
    blurRow->addWidget(m_blurSummary, 1);
    layout->addLayout(blurRow);
    layout->addSpacing(4);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(6);
    fields->addWidget(examinerLabel, 0, 0);
    fields->addWidget(m_examiner, 0, 1, 1, 2);
    fields->addWidget(destinationLabel, 1, 0);
    fields->addWidget(m_destination, 1, 1);
    fields->addWidget(m_choose, 1, 2);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);
    layout->addSpacing(4);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    connect(m_export, &QPushButton::clicked, this, &ClipExportDialog::StartExport);
    connect(m_cancel, &QPushButton::clicked, this, &ClipExportDialog::CancelExport);
    connect(m_openFolder, &QPushButton::clicked, this, &ClipExportDialog::OpenFolder);
    connect(m_choose, &QPushButton::clicked, this, &ClipExportDialog::ChooseFolder);
    // Ticking runs the review at once, and ReviewBlur sets the tick back to whether a plan came,
    // so a dismissed review leaves the box unticked; unticking drops the plan and its summary.
    connect(m_blur, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked) {
            ReviewBlur();
        } else {
            m_blurPlan.reset();
            m_blurSummary->hide();
        }
    });
    // Called last, after m_folder is settled from the request or the remembered folder.
    showDestination();
}

// An outDir in the request overrides everything; otherwise the clip name is joined to the chosen
// folder or, when none is chosen, to the default clips folder. The label shows the home-shortened
// path elided in the middle, the tooltip the full native path, and the "fullText" property the
// unelided shown text that DestinationText returns.
void ClipExportDialog::showDestination()
{
    // The clip gets a folder of its own, in "Kestrelview clips" or in the folder chosen, so clips
    // of different cards (each with its own setup.ini) never meet in one folder.
    const QString path = m_request.outDir.empty()
        ? QDir(m_folder.isEmpty() ? DecodeFileName(QByteArray::fromStdString(DefaultClipsFolder())) : m_folder)
              .filePath(m_clipName)
        : DecodeFileName(QByteArray::fromStdString(m_request.outDir));
    const QString shown = QDir::toNativeSeparators(shortPath(path));
    m_destination->setToolTip(QDir::toNativeSeparators(path));
    // The elision width is the label's current width less 14 pixels, but never under 200.
    m_destination->setText(m_destination->fontMetrics().elidedText(shown, Qt::ElideMiddle,
                                                                   std::max(200, m_destination->width() - 14)));
    m_destination->setProperty("fullText", shown);
}

QString ClipExportDialog::DestinationText() const
{
    return m_destination->property("fullText").toString();
}

void ClipExportDialog::ChooseFolder()
{
    // The folder cannot change while an export runs.
    if (m_thread)
        return;
    const QString clips = DecodeFileName(QByteArray::fromStdString(DefaultClipsFolder()));
    const QString chosen = UiSeam::ChooseFolder(this, PlayerText(kPlayerTextSaveTo),
                                                m_folder.isEmpty() ? QFileInfo(clips).absolutePath() : m_folder);
    if (chosen.isEmpty())
        return;
    // A refused folder leaves both m_folder and the saved folder unchanged and shows the reason as
    // a failed status.
    if (const auto why = RefusedDestination(EncodeFileName(chosen), QByteArray::fromStdString(m_request.recording))) {
        showStatus(QString::fromStdString(*why), true);
        return;
    }
    // The clips folder itself is the usual place.
    m_folder = QDir::cleanPath(chosen) == QDir::cleanPath(clips) ? QString() : QDir::cleanPath(chosen);
    // Cleared because showDestination prefers outDir, which would otherwise hide the new choice.
    m_request.outDir.clear();
    WriteExportFolder(m_folder);
    m_status->hide();
    showDestination();
}

void ClipExportDialog::showStatus(const QString& text, bool failed)
{
    m_status->setProperty("failed", failed);
    m_status->setText(text);
    m_status->show();
    // The failed look comes from a property the style sheet reads.
    m_status->style()->unpolish(m_status);
    m_status->style()->polish(m_status);
}

void ClipExportDialog::setChoicesEnabled(bool enabled)
{
    // Cancel and Open folder are left out, so a running export can still be cancelled and a
    // finished one opened.
    for (QWidget* widget : {static_cast<QWidget*>(m_mp4), static_cast<QWidget*>(m_report), static_cast<QWidget*>(m_blur),
                            static_cast<QWidget*>(m_examiner), static_cast<QWidget*>(m_choose),
                            static_cast<QWidget*>(m_export)})
        widget->setEnabled(enabled);
}

ClipExportDialog::~ClipExportDialog()
{
    // A running export is asked to cancel and the destructor blocks until the worker returns, so
    // the worker's callbacks, which name this dialog, never run after it is gone.
    if (m_thread) {
        m_cancelRequested->store(true);
        m_thread->wait();
    }
}

QString ClipExportDialog::StatusText() const
{
    return m_status->text();
}

void ClipExportDialog::StartExport()
{
    if (m_thread)
        return;
    m_request.mp4 = m_mp4->isChecked();
    m_request.report = m_report->isChecked();
    // Blur counts only with both the tick and a plan; only then is the plan passed on.
    m_request.blur = m_blur->isChecked() && m_blurPlan;
    m_request.blurPlan = m_request.blur ? m_blurPlan : nullptr;
    m_request.examiner = m_examiner->text().simplified().toStdString();
    m_request.clipsFolder = m_folder.isEmpty() ? std::string() : EncodeFileName(m_folder).toStdString();
    WriteExportExaminer(m_examiner->text().simplified());
    // Both flags are reset so that a cancel from an earlier run cannot stop or close this one.
    m_cancelRequested->store(false);
    m_closeWhenDone = false;
    setChoicesEnabled(false);
    m_export->show();
    m_openFolder->hide();
    m_cancel->setText(PlayerText(kPlayerTextCancel));
    m_cancel->setEnabled(true);
    m_progress->setValue(0);
    m_progress->show();
    showStatus(PlayerText(kPlayerTextExporting), false);

    // The worker owns copies of everything it reads; the dialog outlives it (its
    // destructor waits), so the queued calls back to it always find it.
    const ClipExportRequest request = m_request;
    // A test or other caller can set runner to stand in for the real export.
    const Runner run = runner ? runner : Runner(&RunClipExport);
    const auto cancel = m_cancelRequested;
    m_thread = QThread::create([this, request, run, cancel] {
        const ClipExportProgress progress = [this, cancel](double fraction, const std::string& stage) {
            const QString word = QString::fromStdString(stage);
            QMetaObject::invokeMethod(this, [this, fraction, word] { showProgress(fraction, word); },
                                      Qt::QueuedConnection);
            // Returning false once cancel is asked tells the export to stop at its next check.
            return !cancel->load();
        };
        // A cancel that came after the export's last check leaves a finished clip, and
        // the dialog says so rather than pretending nothing was written.
        const ClipExportResult result = run(request, progress);
        QMetaObject::invokeMethod(this, [this, result] { showResult(result); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("clip-export"));
    m_thread->start();
}

void ClipExportDialog::showProgress(double fraction, const QString&)
{
    if (!m_thread)
        return;
    // Rounded to the nearest thousandth and clamped: 0.9996 gives 1000, and a fraction above 1
    // cannot overrun the bar; progress arriving while no export runs is dropped.
    m_progress->setValue(qBound(0, int(fraction * 1000.0 + 0.5), 1000));
}

void ClipExportDialog::showResult(const ClipExportResult& result)
{
    // The result is queued as the worker's last step, so the wait only lets the thread end before
    // it is deleted.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_result = result;
    emit exportFinished(result.exitCode);
    // An exit code of 4, or any failure after the user cancelled, closes the dialog with no status
    // to read.
    if (result.exitCode == 4 || (m_closeWhenDone && result.exitCode != 0)) {
        done(QDialog::Rejected);
        return;
    }
    m_cancel->setEnabled(true);
    m_cancel->setText(PlayerText(kPlayerTextClose));
    // On success the bar is filled, the status names the folder, and Open folder takes the place
    // of Export as the default button.
    if (result.exitCode == 0) {
        m_progress->setValue(1000);
        const QString folder = QDir::toNativeSeparators(DecodeFileName(QByteArray::fromStdString(result.folder)));
        QString text = PlayerText(kPlayerTextClipSaved) + QLatin1Char(' ') + folder;
        // The evidence is complete; a phone copy that failed is said, not hidden.
        if (!result.phoneCopyError.empty())
            text += QLatin1Char('\n') + PlayerText(kPlayerTextPhoneCopyFailed) + QStringLiteral(": ")
                + QString::fromStdString(result.phoneCopyError);
        // A camera of the capture that recorded only part of the span, or none of it.
        for (const std::string& note : result.channelNotes)
            text += QLatin1Char('\n') + QString::fromStdString(note);
        // The status takes the failed colour when only the phone copy failed, although the clip
        // itself was saved.
        showStatus(text, !result.phoneCopyError.empty());
        m_export->hide();
        m_openFolder->show();
        m_openFolder->setDefault(true);
        m_openFolder->setFocus();
    } else {
        m_progress->hide();
        showStatus(PlayerText(kPlayerTextExportFailed) + QStringLiteral(": ") + QString::fromStdString(result.error),
                   true);
        // After a failure the bar is hidden and the choices are enabled again, so the user can
        // change them and export again.
        setChoicesEnabled(true);
    }
}

void ClipExportDialog::CancelExport()
{
    // With nothing running, Cancel simply closes. Otherwise the cancel flag is set, the button is
    // disabled against repeats, and showResult closes the dialog if the run ends in failure.
    if (!m_thread) {
        done(QDialog::Rejected);
        return;
    }
    m_cancelRequested->store(true);
    m_closeWhenDone = true;
    m_cancel->setEnabled(false);
}

void ClipExportDialog::reject()
{
    // Esc and the window's close button cancel as the button does.
    CancelExport();
}

void ClipExportDialog::OpenFolder()
{
    if (m_result.folder.empty())
        return;
    // The folder from the result is decoded and made absolute before it becomes a local-file URL.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(DecodeFileName(m_result.folder)).absoluteFilePath());
    if (folderOpener)
        folderOpener(url);
    else
        QDesktopServices::openUrl(url);
}

void ClipExportDialog::ReviewBlur()
{
    if (m_thread)
        return;
    // The plan from this review replaces any earlier one; no plan clears the tick and hides the
    // summary.
    std::shared_ptr<const PrivacyPlan> plan;
    if (reviewer) {
        plan = reviewer(m_request, this);
    } else {
        BlurReviewDialog review(m_request, this);
        if (review.exec() == QDialog::Accepted)
            plan = review.Plan();
    }
    m_blurPlan = plan;
    m_blur->setChecked(plan != nullptr);
    if (plan) {
        const PrivacyCounts counts = plan->Counts();
        m_blurSummary->setText(
            PlayerCountText(kPlayerTextBlurSummary, {counts.faces, counts.plates, counts.framesWithBoxes})
            + QLatin1Char('\n') + PlayerText(kPlayerTextBlurCheckWarning));
    }
    m_blurSummary->setVisible(plan != nullptr);
}

QString ClipExportDialog::BlurSummaryText() const
{
    // Empty while the summary is hidden, whatever text it last held.
    return m_blurSummary->isVisible() ? m_blurSummary->text() : QString();
}
