#pragma once
// The main window's looks as the design gives them: its children at their
// pixel places, the buttons' faces, the readouts' fonts, the sliders' looks,
// and the background with the gauge of the speed unit in use. The window
// applies it once its children are built and finds them by their control
// identifiers. UI thread; owned by the window.
#include <QFont>
#include <QImage>
#include <QRegion>

class QLabel;
class QWidget;

class PlayerSkin {
public:
    // Every child of window at its place; the drive bar at its own.
    static void PlaceChildren(QWidget* window, QWidget* driveBar);
    // The video area's black, the unit buttons' colours, the bitmap and round
    // buttons' faces, and the readouts' fonts.
    void DressControls(QWidget* window);
    // The position and volume sliders' looks. Returns the speaker shown
    // beside the volume while the sound is off (made hidden, a child of window).
    static QLabel* DressSliders(QWidget* window);

    // The design's readout font (the speed box and the information panel).
    const QFont& ReadoutFont() const { return m_font; }
    // The background with the gauge of the unit (ShowKMHMode), composed once per unit.
    const QImage& Background();
    // The window's rounded outline, its mask.
    static QRegion Outline();

private:
    QFont m_font;
    QImage m_background;
    int m_backgroundUnit = -1;
};
