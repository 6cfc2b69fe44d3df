/*
 * Displays the image handed in by SetSurface inside a black one-pixel frame and draws the Absence
 * text, centred, over it. Each setter only stores its value and schedules a repaint; paintEvent
 * rebuilds everything from the stored image and absence. A left press starts both a possible click
 * and a window drag. Any move the dragger accepts clears the pending click, so a release emits
 * surfacePicked only for a press that never dragged.
 */
#include "telemetrypanel.h"

#include "controlid.h"
#include "playertexts.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The surface is copied to the panel one pixel in from its top-left corner.
constexpr int kSurfaceOffset = 1;
// A quiet word on the black strip, not an alarm.
constexpr int kAbsenceTextPixels = 14;
const QColor kAbsenceTextColour(0x9a, 0xa4, 0xb0);
}  // namespace

TelemetryPanel::TelemetryPanel(QWidget* parent, int controlId) : QWidget(parent)
{
    SetControlId(this, controlId);
    // Every paint fills the whole rect black first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TelemetryPanel::SetSurface(const QImage& surface)
{
    m_surface = surface;
    update();
}

void TelemetryPanel::ShowAbsence(Absence absence)
{
    // Setting the absence already shown skips the repaint.
    if (absence == m_absence)
        return;
    m_absence = absence;
    update();
}

QString TelemetryPanel::AbsenceText() const
{
    switch (m_absence) {
    case Absence::Telemetry: return PlayerText(kPlayerTextNoTelemetry);
    case Absence::GSensor: return PlayerText(kPlayerTextNoGSensor);
    case Absence::ExiftoolTimedOut: return PlayerText(kPlayerTextExiftoolTimedOut);
    case Absence::None: break;
    }
    return {};
}

void TelemetryPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Two pixels less than the widget, one for each side of the frame; at 2 pixels or fewer either
    // way only black shows.
    const int w = width() - 2;
    const int h = height() - 2;
    if (!m_surface.isNull() && w > 0 && h > 0)
        painter.drawImage(QPoint(kSurfaceOffset, kSurfaceOffset), m_surface, QRect(0, 0, w, h));
    const QString absence = AbsenceText();
    if (absence.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(kAbsenceTextPixels);
    painter.setFont(font);
    painter.setPen(kAbsenceTextColour);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, absence);
}

void TelemetryPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_clickPending = true;
    m_dragger.Press(event->globalPosition().toPoint());
}

void TelemetryPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragger.Move(window(), event->globalPosition().toPoint(), event->buttons())) {
        m_clickPending = false;
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TelemetryPanel::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragger.Cancel();
    if (event->button() == Qt::LeftButton && m_clickPending) {
        m_clickPending = false;
        // Panel x less the frame: a click at panel x 101 names surface x 100, and a click on the
        // left frame names −1.
        emit surfacePicked(qRound(event->position().x()) - kSurfaceOffset);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
