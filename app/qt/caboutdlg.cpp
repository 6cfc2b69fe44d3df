/*
 * Shows a borderless about box with a fixed size and rounded corners. It paints a skin picture,
 * the icon and a wrapped line of table text, and its button accepts the dialog. Because there is
 * no title bar, the window is moved through WindowDragger from press and move events and is
 * centred over the owner's window when shown. The static MenuText and MenuItemText decide whether
 * the menu item exists and what it reads.
 */
#include "caboutdlg.h"

#include "ccontrolbutton.h"
#include "skin.h"
#include "uitexttable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kWidth = 595;
constexpr int kHeight = 285;
constexpr int kCorner = 28;
constexpr int kPictureBitmap = 203;
constexpr QPoint kIconPlace(50, 40);
constexpr int kIconSize = 32;
constexpr int kTextTop = 100;
constexpr int kTextSideMargin = 30;
// Tahoma 8 is about 11 pixels high; the product line uses it doubled.
constexpr int kTextPixelSize = 22;
}  // namespace

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kWidth, kHeight);

    // The round button is the only visible way to close the frameless window, so it is wired to
    // accept.
    m_closeButton = new CControlButton(this, 1);
    m_closeButton->setGeometry(520, 35, 25, 24);
    m_closeButton->SetEllipticRegion(205);
    m_closeButton->SetFaceBitmaps(204, 205, 205);
    connect(m_closeButton, &QAbstractButton::clicked, this, &QDialog::accept);
    m_closeButton->setFocus();
}

void CAboutDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        // Centres on the owner's top-level frame. For a 1000×800 frame at (100, 100), the centre
        // is (600, 500) and the dialog moves to (303, 358).
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

void CAboutDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, width(), height()), kCorner / 2.0, kCorner / 2.0);
    // The rounded path is flattened to a polygon for QRegion. Pixels outside the corners are
    // neither drawn nor clickable.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CAboutDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), SkinImage(kPictureBitmap));
    painter.drawPixmap(QRect(kIconPlace, QSize(kIconSize, kIconSize)), SkinIcon().pixmap(kIconSize, kIconSize));

    QFont font = this->font();
    font.setPixelSize(kTextPixelSize);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    // The text runs from y 100 to the bottom, 30 pixels in from each side, and wraps when too
    // wide.
    const QRect box = rect().adjusted(kTextSideMargin, kTextTop, -kTextSideMargin, 0);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, UiText(51));
}

void CAboutDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragger.Press(event->globalPosition().toPoint());
    QDialog::mousePressEvent(event);
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* event)
{
    // The held buttons are passed along because the press position is recorded only for the left
    // button.
    m_dragger.Move(this, event->globalPosition().toPoint(), event->buttons());
    QDialog::mouseMoveEvent(event);
}

QString CAboutDlg::MenuText()
{
    static const char16_t text[] = {0x00B9, 0x00D8, 0x00D3, 0x00DA, u' ', u'p', u'l', u'a', u'y', u'e', u'r',
                                    u'(', u'&', u'A', u')', u'.', u'.', u'.', 0};
    return QString::fromUtf16(text);
}

QString CAboutDlg::MenuItemText()
{
    // An empty stored text means no menu item, whatever the table holds.
    if (MenuText().isEmpty())
        return {};
    // "About ..." ends as the menu's other items that open a window do.
    QString text = UiText(kTextAbout).trimmed();
    if (text.endsWith(QStringLiteral("...")))
        text = text.chopped(3).trimmed() + QChar(0x2026);
    return text;
}
