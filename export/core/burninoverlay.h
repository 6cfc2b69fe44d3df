#pragma once
// The readouts the burned-in MP4 carries on every frame: a dark translucent panel in the
// upper left with the speed, the X/Y/Z forces (each with a small bar), the position and the
// recording's date and time, in the player's readout colours and font. Pure QPainter on a
// QImage, so the encoder's thread may use it; it needs a QGuiApplication for its fonts.

#include "burnedinmp4.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

class BurnInOverlay {
public:
    // Drawn at this scale on a frame of 480 lines; larger frames get larger text.
    static constexpr int kReferenceHeight = 480;
    // The bars run from -kBarRangeG to +kBarRangeG, centred on zero.
    static constexpr double kBarRangeG = 2.0;

    BurnInOverlay(QSize frameSize, bool miles);

    // Where the panel lies on a frame; nothing outside it is touched.
    QRect PanelRect() const { return m_panel; }

    // Draws the readouts of sample (nullptr: no telemetry for this moment) onto frame,
    // which must have the size given at construction. recordingSeconds is the frame's
    // time in the source, shown so a viewer can find the moment in the original.
    void Draw(QImage& frame, const BurnInSample* sample, double recordingSeconds) const;
    // The same on a picture of part of the frame, whose top left lies at origin on the frame;
    // it must hold the whole panel.
    void Draw(QImage& picture, QPoint origin, const BurnInSample* sample, double recordingSeconds) const;

    // What Draw puts on the panel for this moment: each text with the box its letters
    // take (the font's ascent to descent over the text's advance), and each force bar.
    struct Item {
        enum class Kind { Speed, Text, Bar };
        Kind kind = Kind::Text;
        QString text;  // as drawn, cut short with an ellipsis where the frame is too narrow
        QRect box;
        QColor colour;
        double fraction = 0;  // a bar's force against kBarRangeG, -1 .. 1
        bool shown = true;    // a bar without a sample has no force to show
    };
    std::vector<Item> Items(const BurnInSample* sample, double recordingSeconds) const;

    // The texts the panel shows, apart so tests can check figures without reading pixels.
    QString SpeedText(const BurnInSample* sample) const;
    static QString ForceText(char axis, double g);
    static QString PositionText(const BurnInSample* sample);
    // The recording's date and time at the sample ("2024-05-01 12:00:07"), empty when unknown.
    static QString ClockText(const BurnInSample* sample);
    static QString TimeText(double recordingSeconds);

private:
    // The panel's rows, fixed for a frame size: every text fits its row whatever the
    // figures, and the clip's time shares the clock's row only where both fit side by side.
    struct Rows {
        QRect speed;
        QRect forces[3];
        QRect bars[3];
        QRect position;
        QRect clock;
        QRect time;
    };

    QSize m_size;
    bool m_miles;
    double m_scale;
    double m_speedPixels;  // smaller on a small picture's compact panel
    QRect m_panel;
    Rows m_rows;
};

// The sample shown at seconds: the last one at or before it, else the first; nullptr when
// there are none. samples must be ordered by time.
const BurnInSample* BurnInSampleAt(const std::vector<BurnInSample>& samples, double seconds);
