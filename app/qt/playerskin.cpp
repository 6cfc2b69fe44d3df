/*
 * Applies the PlayerLayout tables to the main window's children, each found by its control id
 * through FindControl. PlaceChildren must run before DressControls, because the chrome buttons
 * take their background slice from their own geometry. DressSliders returns a hidden speaker label
 * for the caller to show and hide. Background keeps the composed image in m_background and
 * recomposes it only when ShowKMHMode changes.
 */
#include "playerskin.h"

#include "playersettings.h"
#include "cbitmapbutton.h"
#include "cbitmapslider.h"
#include "ccontrolbutton.h"
#include "controlid.h"
#include "dialogunits.h"
#include "playerlayout.h"
#include "skin.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace PlayerLayout;

void PlayerSkin::PlaceChildren(QWidget* window, QWidget* driveBar)
{
    for (const Place& p : kPlaces) {
        // Ids with no child in this window are skipped; the rest get their table rectangle as it
        // stands.
        if (QWidget* child = FindControl(window, p.id))
            child->setGeometry(p.x, p.y, p.width, p.height);
    }
    // The nine transport buttons have consecutive ids from kToStart and sit 35 pixels apart in one
    // row: the ninth (i = 8) lands at x = 128 + 35 × 8 = 408.
    for (int i = 0; i < 9; ++i)
        FindControl(window, kToStart + i)->setGeometry(kTransportX + kTransportStep * i, kTransportY, 35, 28);
    driveBar->setGeometry(kDriveBarPlace);
    // The radio places are in dialog units and are converted here; each box gains 12 pixels of
    // width and 2 of height over the template's.
    FindControl(window, kUnitKmh)->setGeometry(DialogUnitsToPixelsX(kKmhDu[0]), DialogUnitsToPixelsY(kKmhDu[1]),
                                               DialogUnitsToPixelsX(kKmhDu[2]) + 12, DialogUnitsToPixelsY(kKmhDu[3]) + 2);
    FindControl(window, kUnitMph)->setGeometry(DialogUnitsToPixelsX(kMphDu[0]), DialogUnitsToPixelsY(kMphDu[1]),
                                               DialogUnitsToPixelsX(kMphDu[2]) + 12, DialogUnitsToPixelsY(kMphDu[3]) + 2);
    // The time text is a one-line edit; the template's tall box reaches past the
    // window's bottom, where nothing would show anyway.
    FindControl(window, kTimeText)->setGeometry(PlaceOf(kTimeText).x, PlaceOf(kTimeText).y, PlaceOf(kTimeText).width,
                                                kWindowHeight - PlaceOf(kTimeText).y);
}

void PlayerSkin::DressControls(QWidget* window)
{
    QWidget* videoArea = FindControl(window, kVideoArea);
    videoArea->setAutoFillBackground(true);
    QPalette videoPalette = videoArea->palette();
    videoPalette.setColor(QPalette::Window, Qt::black);
    videoArea->setPalette(videoPalette);
    for (int id : {kUnitKmh, kUnitMph})
        FindControl(window, id)->setStyleSheet(QStringLiteral("QRadioButton { color: #d8dde3; background: transparent; }"));
    for (const BitmapFaces& f : kBitmapButtons) {
        auto* button = FindControl<CBitmapButton>(window, f.id);
        button->LoadBitmaps(f.normal, f.pushed, f.focused, f.disabled);
    }
    for (const RoundFaces& f : kCommandButtons) {
        auto* button = FindControl<CControlButton>(window, f.id);
        button->SetEllipticRegion(f.region);
        button->SetFaceBitmaps(f.hover, f.normal, f.pressed);
    }
    for (const RoundFaces& f : kChromeButtons) {
        auto* button = FindControl<CControlButton>(window, f.id);
        // The button gets the background bitmap together with its own rectangle, read from
        // geometry() at this point.
        button->SetBackgroundBitmap(kBackgroundBitmap, button->geometry());
        button->SetEllipticRegion(f.region);
        button->SetMaskBitmap(kRoundMaskBitmap);
        button->SetFaceBitmaps(f.hover, f.normal, f.pressed);
    }

    // Height 16, italic, light Arial (Liberation Sans stands in where Arial is absent).
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(16);
    m_font.setItalic(true);
    m_font.setWeight(QFont::ExtraLight);
    // The design's font is 6 pixels wide a character; the readout boxes are sized for it.
    m_font.setStretch(82);
    FindControl(window, kSpeedText)->setFont(m_font);
    QFont timeFont(QStringLiteral("Arial"));
    timeFont.setPixelSize(13);
    FindControl(window, kTimeText)->setFont(timeFont);
}

QLabel* PlayerSkin::DressSliders(QWidget* window)
{
    auto* position = FindControl<CBitmapSlider>(window, kPositionSlider);
    position->SetChannelBitmaps(188, 188);
    position->SetRange(0, 1000, false);
    position->SetFixedSplit(0.99, true);
    position->SetThumbBitmap(189, 0xFF000000u, 0, 0);
    position->SetFocusRectEnabled(false, false);
    position->SetMargins(0, 10, 0);
    position->SetMarkRow(kMarkRowTop, kMarkRowHeight);

    auto* volume = FindControl<CBitmapSlider>(window, kVolumeSlider);
    volume->SetChannelBitmaps(163, 164);
    volume->SetRange(0, 1000, false);
    // 500 is the middle of the 0 to 1000 range set just above.
    volume->SetPos(500);
    volume->SetMargins(28, 0, 23);
    auto* speakerOff = new QLabel(window);
    speakerOff->setObjectName(QStringLiteral("speakerOff"));
    speakerOff->setPixmap(SkinPixmap(kSpeakerOffBitmap));
    // The speaker sits in a 20 by 20 box, 24 pixels left of the volume slider and one pixel
    // higher. It lets mouse events through to whatever lies under it.
    speakerOff->setGeometry(volume->x() - 24, volume->y() - 1, 20, 20);
    speakerOff->setAttribute(Qt::WA_TransparentForMouseEvents);
    speakerOff->hide();
    return speakerOff;
}

const QImage& PlayerSkin::Background()
{
    // The image starts null, so the first call always composes it. Later calls reuse the cached
    // image until ShowKMHMode differs from the unit it was composed for.
    if (m_backgroundUnit != ShowKMHMode || m_background.isNull()) {
        // copy() gives a separate image, so painting the gauge leaves the skin's own bitmap
        // unchanged.
        m_background = SkinImage(kBackgroundBitmap).copy();
        QPainter composer(&m_background);
        composer.drawImage(kGaugePlace, SkinImage(ShowKMHMode ? kGaugeKmhBitmap : kGaugeMphBitmap));
        m_backgroundUnit = ShowKMHMode;
    }
    return m_background;
}

QRegion PlayerSkin::Outline()
{
    QPainterPath outline;
    // The 40-pixel corner is used as a diameter, so the rounded rectangle gets radius 20. The path
    // is flattened to a polygon because QRegion is built from it.
    outline.addRoundedRect(QRectF(0, 0, kWindowWidth, kWindowHeight), kWindowCorner / 2.0, kWindowCorner / 2.0);
    return QRegion(outline.toFillPolygon().toPolygon());
}
