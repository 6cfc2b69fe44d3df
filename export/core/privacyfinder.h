#pragma once
// Finds faces and number plates on a frame, on this machine: faces with MediaPipe's BlazeFace
// (the 256x256 "back" model, for faces away from the camera) run by OpenCV's dnn over the whole
// picture and over overlapping squares of it, so faces down to a few per cent of the picture's
// height are found; plates with the number-plate cascade of OpenCV's data, once on the picture and
// once stretched sideways, which turns square plates (American, Japanese) into the long shape the
// cascade knows. Takes QImages, gives boxes: OpenCV stays inside the implementation file. One
// finder per thread (the network keeps state between runs).

#include "privacyplan.h"

#include <QImage>
#include <QRectF>

#include <memory>
#include <string>
#include <vector>

struct PrivacyFinding {
    PrivacyKind kind = PrivacyKind::Face;
    QRectF rect;        // pixels of the frame given, as found (not padded)
    float score = 0;    // 0..1 for faces, 1 for plates
};

class PrivacyFinder {
public:
    // Loads the installed face model and plate cascade (FaceModelPath, PlateCascadePath).
    PrivacyFinder();
    PrivacyFinder(const std::string& faceModel, const std::string& plateCascade);
    virtual ~PrivacyFinder();
    PrivacyFinder(const PrivacyFinder&) = delete;
    PrivacyFinder& operator=(const PrivacyFinder&) = delete;

    // False when a model could not be loaded; Error() says which, and what to install.
    bool Ready() const;
    const std::string& Error() const { return m_error; }

    // The faces and plates on frame (any format; RGB is read), in its pixels. Virtual: a seam for
    // tests that script what is found.
    virtual std::vector<PrivacyFinding> Find(const QImage& frame);

    // Which ways plates are looked for: the cascade, lines of characters, or both (the default).
    // For measuring one against the other.
    void SetPlateMethods(bool cascade, bool text);

    // Where the models are: $KESTREL_MODELS_DIR, else "models" beside the program, else
    // /usr/local/share/kestrelview/models (scripts/setup.sh); the cascade from opencv-data.
    static std::string FaceModelPath();
    static std::string PlateCascadePath();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_error;
};
