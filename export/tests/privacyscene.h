#pragma once
// Made recordings for the blur's tests: a street-like picture with faces (the astronaut of
// scikit-image's sample pictures, public domain) and number plates (drawn in the DIN font of
// fonts-opendin, in several countries' shapes) pasted at known places and sizes, each moving
// across the picture and growing as it nears. Every frame's true boxes are known, so a test can
// say in which frames a face or plate was left uncovered. Written to H.264 MP4 by ffmpeg.

#include "privacyplan.h"

#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <vector>

enum class SceneStyle { Face, FaceMirrored, PlateEu, PlateUk, PlateUs, PlateTwoLine };

struct SceneObject {
    SceneStyle style;
    double height;     // pixels: of the face (brows to chin) or of the plate, at the start
    QPointF start;     // centre at the start, pixels
    QPointF velocity;  // pixels a second
    double growth = 0; // share of its size it gains a second
    QString fontFile;  // a plate's characters: this font file, else DIN
    double tilt = 0;   // a plate's turn, degrees clockwise
};

class PrivacyScene {
public:
    PrivacyScene(QSize size, double fps, double seconds, std::vector<SceneObject> objects);

    // Why the scene cannot be made here (the astronaut or the font is missing), or empty.
    static QString Missing();

    int FrameCount() const;
    double Fps() const { return m_fps; }
    QSize Size() const { return m_size; }
    const std::vector<SceneObject>& Objects() const { return m_objects; }
    PrivacyKind KindOf(std::size_t object) const;
    // The true box of an object on frame (face or plate; a tilted plate's bounds), possibly partly
    // outside the picture.
    QRectF TrueBox(std::size_t object, int frame) const;
    // The places of a plate's characters on frame, as polygons (turned with the plate): its lettering
    // area cut into columns about a character wide.
    std::vector<QPolygonF> CharacterColumns(std::size_t object, int frame) const;
    QImage Frame(int frame) const;
    // Writes the scene as H.264 (yuv420p) MP4, with bFrames B-frames (frames out of order, behind
    // an edit list); false with why in *error. Given frames from firstFrame on (count, or to the
    // end when negative), a camera's file of a drive that goes on in the next one.
    bool WriteMp4(const QString& path, QString* error, int bFrames = 0, int firstFrame = 0, int count = -1) const;

    static QImage Plate(SceneStyle style, double height, const QString& fontFile = {});
    // Why a font file cannot be drawn with here, or empty.
    static QString MissingFont(const QString& fontFile);

private:
    QImage m_background;
    QImage m_face;       // the head, cropped; its face box is m_faceBox
    QRectF m_faceBox;
    QSize m_size;
    double m_fps;
    double m_seconds;
    std::vector<SceneObject> m_objects;
};

// The share of box (clipped to the picture) that boxes cover, 0..1.
double CoveredShare(const QRectF& box, const std::vector<PrivacyBox>& boxes, QSize picture);

// The edges' strength in area: the mean absolute difference between neighbouring pixels.
double EdgeStrength(const QImage& image, const QRect& area);

// Frame index of file (counted as decoded, from 0), by ffmpeg, written to png; null on failure.
QImage FrameNumber(const QString& file, int index, const QString& png);
