#pragma once
// The scene of make-plate-clip: a textured wall and a number plate that moves over it, drawn
// four times finer than the frames around the plate so that each frame's pixels are the true
// average of what they cover, and the truth at 4x is the fine drawing itself. Deterministic for
// a seed. Any thread; QtGui only.
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <random>

struct PlateSceneOptions {
    QSize frameSize{1280, 720};
    int plateWidth = 60;             // pixels of the frame
    enum class Motion { Drift, Shake, Fast } motion = Motion::Drift;
    int fps = 30;
    double noiseSigma = 4.0;         // grey levels of sensor noise
    unsigned seed = 1;
    QString text = QStringLiteral("KV 4821");
};

class PlateScene {
public:
    static constexpr int kFine = 4;  // the fine drawing's pixels per frame pixel

    explicit PlateScene(const PlateSceneOptions& options);

    // Frame n (RGB888, with noise).
    QImage Frame(int n);
    // The plate's box in frame n, in frame pixels, with a few pixels of wall around it (what a
    // user drags a box around).
    QRect RegionAt(int n) const;
    // The region as it truly looks at kFine times the frame's pixels, without noise or blur.
    QImage TruthAt(int n, QRect region) const;

private:
    QPointF plateAt(double n) const;  // top left, frame pixels (fractions included)
    QPointF cameraAt(int n) const;    // the camera's shake, frame pixels
    QImage fineArea(QRectF frameArea, const std::vector<QPointF>& platePositions, QPointF camera) const;

    PlateSceneOptions m_options;
    QImage m_plateFine;   // the plate drawn at kFine
    QImage m_wallFine;    // the wall at kFine around the plate's path
    QRect m_band;         // the frame pixels m_wallFine covers
    QImage m_wall;        // the whole wall at frame pixels
    std::vector<QPointF> m_shake;
    std::mt19937 m_noise;
};
