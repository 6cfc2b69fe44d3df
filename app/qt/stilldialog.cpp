/*
 * Runs MakeStill for one request on a worker thread while a frameless dialog shows a busy bar,
 * then shows the plain frame and the still side by side for saving. The constructor only builds
 * the widgets; the first showEvent centres the dialog and calls Start, which creates and starts
 * the QThread. The worker posts its result back with a queued call to finished on the UI thread.
 * finished joins and deletes the thread, then closes the dialog (after a cancel), shows the error,
 * or shows the pictures and enables Save. The cancel flag sits behind a shared_ptr, so the worker
 * holds its own reference to it.
 */
#include "stilldialog.h"

#include "clipexport.h"
#include "filenamecodec.h"
#include "playertexts.h"
#include "uiseam.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The export dialog's look.
constexpr char kStyle[] =
    "StillDialog { background: #1b1f24; border: 1px solid #34cdf2; }"
    "QLabel { color: #d8dde3; }"
    "QLabel#title { color: #ffffff; font-weight: bold; font-size: 15px; }"
    "QLabel#caption { color: #9aa3ad; }"
    "QLabel#picture { background: #101215; border: 1px solid #3a4049; }"
    "QLabel#status[failed=\"true\"] { color: #ff8a7a; }"
    "QProgressBar { background: #101215; border: 1px solid #3a4049; border-radius: 3px; height: 14px; }"
    "QProgressBar::chunk { background: #34cdf2; border-radius: 2px; }"
    "QPushButton { background: #2d3239; color: #d8dde3; border: 1px solid #454c56; border-radius: 3px;"
    " padding: 5px 16px; }"
    "QPushButton:hover { border-color: #34cdf2; }"
    "QPushButton:default { border-color: #34cdf2; }"
    "QPushButton:disabled { color: #6a727c; }";

// Each picture's room in the dialog; a larger one is shown smaller, a smaller one as it is (a
// second enlargement would blur what the comparison is about).
constexpr QSize kPictureRoom(560, 420);

// Converts a folder held as UTF-8 bytes to text with the platform's separators, for the status
// line.
QString folderText(const std::string& bytes)
{
    return QDir::toNativeSeparators(QString::fromStdString(bytes));
}
}  // namespace

// m_cancel starts false; the worker is given the same flag object, so a cancel from reject or the
// destructor reaches it.
StillDialog::StillDialog(const StillRequest& request, QWidget* parent)
    : QDialog(parent), m_request(request), m_cancel(std::make_shared<std::atomic<bool>>(false))
{
    setWindowTitle(PlayerText(kPlayerTextStillFromFrames));
    // There is no window frame, so no window manager places the dialog; centre() does.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Lets the stylesheet's background and border paint on this QDialog subclass.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(kStyle));

    auto* title = new QLabel(PlayerText(kPlayerTextStillFromFrames), this);
    title->setObjectName(QStringLiteral("title"));
    m_frameCaption = new QLabel(PlayerText(kPlayerTextStillOneFrame), this);
    m_stillCaption = new QLabel(this);
    m_framePicture = new QLabel(this);
    m_stillPicture = new QLabel(this);
    for (QLabel* caption : {m_frameCaption, m_stillCaption})
        caption->setObjectName(QStringLiteral("caption"));
    for (QLabel* picture : {m_framePicture, m_stillPicture}) {
        picture->setObjectName(QStringLiteral("picture"));
        picture->setAlignment(Qt::AlignCenter);
        picture->setMinimumSize(240, 120);
    }
    m_status = new QLabel(PlayerText(kPlayerTextStillMaking), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);  // no measure of the way: it moves while the worker works
    m_busy->setTextVisible(false);
    m_save = new QPushButton(PlayerText(kPlayerTextStillSave), this);
    // Save stays disabled until finished has a good result.
    m_save->setEnabled(false);
    m_close = new QPushButton(PlayerText(kPlayerTextCancel), this);

    auto* pictures = new QGridLayout;
    pictures->setHorizontalSpacing(12);
    pictures->addWidget(m_frameCaption, 0, 0);
    pictures->addWidget(m_stillCaption, 0, 1);
    pictures->addWidget(m_framePicture, 1, 0);
    pictures->addWidget(m_stillPicture, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addLayout(pictures, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_busy);
    layout->addLayout(buttons);
    // A small starting size while only the status shows; showPictures grows the dialog to fit the
    // pictures.
    resize(520, 220);

    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    // Close goes through the reject override, so while the worker runs it cancels instead of
    // closing.
    connect(m_close, &QPushButton::clicked, this, &StillDialog::reject);
}

StillDialog::~StillDialog()
{
    // While a worker still runs, the flag is set and the destructor blocks until MakeStill
    // returns, so the thread is never deleted while running.
    if (m_thread) {
        m_cancel->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

void StillDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_started makes only the first show centre the dialog and start the worker; later shows do
    // neither.
    if (!m_started) {
        centre();
        Start();
    }
}

QRect StillDialog::screenRoom() const
{
    // The screen of the player's top-level window is used, falling back to the dialog's own.
    const QWidget* over = parentWidget() ? parentWidget()->window() : this;
    const QScreen* screen = over->screen();
    // An invalid rect when there is no screen; callers then skip any fitting to the screen.
    return screen ? screen->availableGeometry() : QRect();
}

void StillDialog::centre()
{
    // Frameless, so no window manager places it: over the middle of the player's window, yet
    // whole on the screen (the player may sit at its edge, the grown dialog be wider than it).
    QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (!over)
        return;
    QPoint at = over->geometry().center() - QPoint(width() / 2, height() / 2);
    if (const QRect room = screenRoom(); room.isValid()) {
        // Example: room x 0..1919, width 800, computed x 1500 gives 1920 - 800 = 1120. std::max
        // keeps the upper bound at least the lower one (std::clamp needs that), so a dialog wider
        // than the screen sits at its left edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
    }
    move(at);
}

void StillDialog::reject()
{
    // Cancel while it works: the worker stops between frames, and the dialog goes once it has.
    if (m_thread) {
        m_cancel->store(true);
        // Close stays disabled until the worker has ended; finished then sees the flag and closes
        // the dialog.
        m_close->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void StillDialog::Start()
{
    if (m_started)
        return;
    m_started = true;
    // The request and the flag are copied into the lambda, so the worker reads none of the
    // dialog's members; this is captured only to post the result back.
    const StillRequest request = m_request;
    const auto cancel = m_cancel;
    m_thread = QThread::create([this, request, cancel] {
        StillExportResult result = MakeStill(request, [cancel] { return cancel->load(); });
        // The result is moved into a call queued to the dialog's thread, so m_result is written
        // only on the UI thread.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)]() mutable {
                m_result = std::move(result);
                finished();
            },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("still"));
    m_thread->start();
}

void StillDialog::finished()
{
    if (m_thread) {
        // By now the worker lambda has posted and is returning; wait joins it before the thread is
        // deleted.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    // A cancel wins even over a good result: the dialog just closes.
    if (m_cancel->load()) {
        QDialog::reject();
        return;
    }
    m_busy->hide();
    m_close->setText(PlayerText(kPlayerTextClose));
    m_close->setEnabled(true);
    if (m_result.exitCode != kClipExportOk) {
        m_status->setProperty("failed", true);
        m_status->setText(PlayerText(kPlayerTextStillFailed) + QStringLiteral(": ")
                          + QString::fromStdString(m_result.error));
        // Unpolish and polish re-apply the stylesheet, so the [failed="true"] rule takes effect
        // after the property change.
        m_status->style()->unpolish(m_status);
        m_status->style()->polish(m_status);
        return;
    }
    showPictures();
    m_save->setEnabled(true);
    m_save->setDefault(true);
    emit made();
}

void StillDialog::showPictures()
{
    const int frames = int(m_result.still.steps.size());
    m_stillCaption->setText(PlayerText(kPlayerTextStillCombined).arg(m_result.still.used).arg(frames));
    m_status->setText(PlayerText(kPlayerTextStillCompare));
    const auto show = [](QLabel* label, const QImage& image, QSize room) {
        QPixmap pixmap = QPixmap::fromImage(image);
        // Pictures are only shrunk, never enlarged.
        if (pixmap.width() > room.width() || pixmap.height() > room.height())
            pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        label->setPixmap(pixmap);
    };
    // Each picture whole and as large as the screen lets both be: a label shows its pixmap cut
    // when the dialog is held smaller than the pictures, which is what adjustSize does beyond
    // two thirds of the screen.
    QSize room = kPictureRoom;
    const QRect screen = screenRoom();
    // The first pass uses the default room. If the resulting size hint exceeds the screen, the
    // room is reduced and a second pass redraws both pictures in it.
    for (int pass = 0; pass < 2; ++pass) {
        show(m_framePicture, m_result.still.plain, room);
        show(m_stillPicture, m_result.still.still, room);
        layout()->activate();
        const QSize wanted = sizeHint();
        if (!screen.isValid() || (wanted.width() <= screen.width() && wanted.height() <= screen.height()))
            break;
        const QSize frame = m_framePicture->pixmap().size(), still = m_stillPicture->pixmap().size();
        // chrome is everything in the hint that is not the two pictures side by side: margins,
        // spacing, captions, status and buttons.
        const QSize chrome = wanted - QSize(frame.width() + still.width(), std::max(frame.height(), still.height()));
        // Example: hint 1160x560 with two 560x420 pictures gives chrome 40x140. On a 1000x700
        // screen, (480, 560) bounded with 560x420 gives a room of 480x420.
        room = room.boundedTo(QSize((screen.width() - chrome.width()) / 2, screen.height() - chrome.height()))
                   .expandedTo(QSize(64, 32));
    }
    // The size changed, so the dialog is resized to its hint and centred again.
    resize(sizeHint());
    centre();
}

QString StillDialog::Save()
{
    // Nothing is written unless the still was made well and its image exists.
    if (m_result.exitCode != kClipExportOk || m_result.still.still.isNull())
        return {};
    const QString folder = UiSeam::ChooseFolder(this, PlayerText(kPlayerTextSaveTo),
                                                QString::fromStdString(DefaultClipsFolder()));
    if (folder.isEmpty())
        return {};
    StillRequest request = m_request;
    // Only the output folder differs from the request the still was made with.
    request.outFolder = folder.toStdString();
    const StillExportResult written = WriteStill(request, m_result);
    // The property is set both ways, so a success clears the colour of an earlier failure.
    m_status->setProperty("failed", written.exitCode != kClipExportOk);
    m_status->style()->unpolish(m_status);
    m_status->style()->polish(m_status);
    if (written.exitCode != kClipExportOk) {
        m_status->setText(PlayerText(kPlayerTextStillFailed) + QStringLiteral(": ")
                          + QString::fromStdString(written.error));
        return {};
    }
    m_status->setText(PlayerText(kPlayerTextStillSaved) + QLatin1Char(' ') + folderText(request.outFolder));
    // The last of the written files is reported as the steps path, decoded from its encoded bytes.
    emit saved(folder, DecodeFileName(QByteArray::fromStdString(written.files.back())));
    return folder;
}
