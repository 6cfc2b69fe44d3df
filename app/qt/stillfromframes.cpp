/*
 * Implements the picking mode for a still on the video area. Command pauses a running session,
 * sets a cross cursor and installs an application-wide event filter; the filter then turns a
 * left-button drag on one surface into a rubber band. On release, finishBox leaves the mode, maps
 * the end point onto the same surface, builds a StillRequest through RequestFor and opens a
 * StillDialog when the box is large enough. leave clears the mode's state and runs on Esc, on the
 * command again and before a dialog opens. Open closes an earlier dialog before making a new one.
 */
#include "stillfromframes.h"

#include "capturepictures.h"
#include "filenamecodec.h"
#include "keytable.h"
#include "picturezoom.h"
#include "playbacksession.h"
#include "playerids.h"
#include "playersettings.h"
#include "playertexts.h"
#include "stilldialog.h"
#include "videosurface.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>

namespace {
// The registration needs this much of the object in each direction (the recording's pixels).
constexpr int kSmallestBox = 8;
} // namespace

// Parented to the video area, so it is deleted with it.
StillFromFrames::StillFromFrames(QWidget* videoArea, PlaybackSession& session, PictureZoom& zoom)
    : QObject(videoArea), m_videoArea(videoArea), m_session(session), m_zoom(zoom)
{
    // Installed after the zoom's, so a drag while picking draws the box instead of panning.
    videoArea->installEventFilter(this);
}

bool StillFromFrames::Command(int id)
{
    if (id != PlayerKeyCommand::kStillFromFrames)
        return false;
    // The command toggles: given again while picking, it leaves the mode.
    if (m_picking) {
        leave();
        return true;
    }
    // Without an engine the command is consumed but does nothing.
    if (!m_session.HasEngine())
        return true;
    // The box is drawn on the moment the user stopped at.
    if (m_session.IsRunning())
        emit commandRequested(PlayerId::kPause);
    m_picking = true;
    m_videoArea->setCursor(Qt::CrossCursor);
    // Esc leaves the mode wherever the keyboard is, before the window's exit question sees it.
    QCoreApplication::instance()->installEventFilter(this);
    emit noteRequested(PlayerText(kPlayerTextStillDragBox));
    return true;
}

void StillFromFrames::AddMenuItem(QMenu& menu)
{
    QAction* item = menu.addAction(PlayerText(kPlayerTextStillFromFrames) + QChar(u'\u2026'), this,
                                   [this] { Command(PlayerKeyCommand::kStillFromFrames); });
    // Greyed while no recording is open.
    item->setEnabled(m_session.HasEngine());
}

void StillFromFrames::leave()
{
    m_picking = false;
    // Clearing the surface stops the filter's move and release handling for the drag.
    m_surface = nullptr;
    if (m_band)
        m_band->deleteLater();
    m_videoArea->unsetCursor();
    // The application-wide filter goes; the video area's own filter stays but returns at once
    // while not picking.
    QCoreApplication::instance()->removeEventFilter(this);
}

std::optional<StillRequest> StillFromFrames::RequestFor(VideoSurface* surface, QPointF from, QPointF to) const
{
    const auto source = m_session.Pictures().SourceOn(surface);
    if (!source)
        return std::nullopt;
    // FrameRegion turns the two surface points into a box in the recording's pixels, taking zoom
    // and mirroring into account; an empty box means it missed the picture.
    const QRect region = surface->view().FrameRegion(from, to, QRectF(surface->pictureRect()), source->size,
                                                     surface->isMirrored());
    if (region.isEmpty())
        return std::nullopt;
    StillRequest request;
    // The file name is stored as encoded bytes; Open decodes it again for the signal.
    request.recording = EncodeFileName(source->file).toStdString();
    request.seconds = source->seconds;
    request.region = region;
    request.frames = ReadStillFrames();
    request.programVersion = QCoreApplication::applicationVersion().toStdString();
    return request;
}

StillDialog* StillFromFrames::Open(const StillRequest& request)
{
    // The earlier dialog deletes itself on close, so only one still dialog exists at a time.
    if (m_dialog)
        m_dialog->close();
    auto* dialog = new StillDialog(request, m_videoArea->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString recording = DecodeFileName(QByteArray::fromStdString(request.recording));
    connect(dialog, &StillDialog::saved, this, [this, recording](const QString& folder, const QString& steps) {
        emit noteRequested(PlayerText(kPlayerTextStillSaved) + QLatin1Char(' ') + folder);
        emit stillSaved(recording, steps);
    });
    m_dialog = dialog;
    // open() shows the dialog window-modal and returns at once.
    dialog->open();
    return dialog;
}

void StillFromFrames::finishBox(QPointF areaPoint)
{
    // The surface and the start point are copied first, because leave clears them.
    VideoSurface* surface = m_surface;
    const QPointF from = m_from;
    leave();
    if (!surface)
        return;
    const QPointF to = m_zoom.onSurface(surface, areaPoint);
    const std::optional<StillRequest> request = RequestFor(surface, from, to);
    // Example: a box of 5x40 recording pixels is below 8 in one direction and is refused with a
    // note.
    if (!request || request->region.width() < kSmallestBox || request->region.height() < kSmallestBox) {
        emit noteRequested(PlayerText(kPlayerTextStillBoxTooSmall));
        return;
    }
    Open(*request);
}

bool StillFromFrames::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_picking)
        return false;
    // Esc reaches this branch from any object because the filter is installed application-wide.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        leave();
        return true;
    }
    if (watched != m_videoArea)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_surface = m_zoom.SurfaceAt(mouse->position());
        // A press outside every picture is swallowed without starting a band.
        if (!m_surface)
            return true;
        m_from = m_zoom.onSurface(m_surface, mouse->position());
        // On the picture's own surface, so it shows in full screen too.
        m_band = new QRubberBand(QRubberBand::Rectangle, m_surface);
        // The band starts with zero size at the press point.
        m_band->setGeometry(QRect(m_from.toPoint(), QSize()));
        m_band->show();
        m_band->raise();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_surface && m_band)
            m_band->setGeometry(QRectF(m_from, m_zoom.onSurface(m_surface, mouse->position())).normalized().toRect());
        // Moves are consumed only during a drag, so other moves still reach the zoom.
        return m_surface != nullptr;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release with no drag in progress passes through.
        if (mouse->button() != Qt::LeftButton || !m_surface)
            return false;
        finishBox(mouse->position());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return true;  // no full screen while a box is drawn
    default:
        return false;
    }
}
