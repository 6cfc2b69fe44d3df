#include "privacyfinder.h"

#include "platetextfinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>

namespace {

constexpr char kFaceModelFile[] = "face_detection_back_256x256_barracuda.onnx";
constexpr char kInstalledModels[] = "/usr/local/share/kestrelview/models";
constexpr char kPlateCascade[] = "/usr/share/opencv4/haarcascades/haarcascade_russian_plate_number.xml";

// BlazeFace "back": a 256x256 RGB input in [-1, 1], NHWC; 896 anchors, 512 on a 16x16 grid (two a
// cell) and 384 on an 8x8 grid (six a cell), each anchor a unit square whose box is the anchor's
// centre plus an offset, in input pixels.
constexpr int kFaceInput = 256;
constexpr float kFaceScore = 0.6f;
constexpr float kFaceOverlap = 0.3f;
// Squares a side of this share of the picture's shorter side, overlapping by a third: a face a
// tenth of their side is still some 25 input pixels high.
constexpr double kTileShare = 0.6;

// The number-plate cascade's window is 60x20 pixels; a plate 2:1 (American) or 1.5:1 becomes
// about 4.5:1 when the picture is stretched this much sideways.
constexpr double kPlateStretch = 2.2;
constexpr double kPlateTallest = 0.4;
// The cascade's window grows this much from one scale to the next. Half the steps of 1.1 at half
// the time; the window still lands on every plate of the smallest size that matters.
constexpr double kPlateScaleStep = 1.2;

std::string firstExisting(const std::vector<QString>& candidates)
{
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile())
            return QFile::encodeName(path).toStdString();
    return {};
}

float sigmoid(float x)
{
    return 1.0f / (1.0f + std::exp(-std::clamp(x, -60.0f, 60.0f)));
}

// Evenly spaced starts of windows of size side over length, overlapping by a third at least.
std::vector<int> windowStarts(int length, int side)
{
    if (length <= side)
        return {0};
    const int step = std::max(1, side * 2 / 3);
    const int count = int(std::ceil(double(length - side) / step)) + 1;
    std::vector<int> starts;
    for (int i = 0; i < count; ++i)
        starts.push_back(int(std::lround(double(i) * (length - side) / (count - 1))));
    return starts;
}

}  // namespace

struct PrivacyFinder::Impl {
    cv::dnn::Net face;
    cv::CascadeClassifier plate;
    PlateTextFinder text;
    bool useCascade = true, useText = true;

    std::vector<PrivacyFinding> faces(const cv::Mat& rgb);
    std::vector<PrivacyFinding> plates(const cv::Mat& rgb);
};

std::vector<PrivacyFinding> PrivacyFinder::Impl::faces(const cv::Mat& rgb)
{
    // The whole picture (letterboxed into the square) for large faces, and squares of it for
    // small ones; all in one batch.
    struct View {
        cv::Rect source;  // frame pixels
        double scale;     // input pixels per frame pixel
    };
    std::vector<View> views;
    const int longer = std::max(rgb.cols, rgb.rows);
    views.push_back({cv::Rect(0, 0, rgb.cols, rgb.rows), double(kFaceInput) / longer});
    const int side = int(std::lround(std::min(rgb.cols, rgb.rows) * kTileShare));
    if (side >= 64) {
        for (int y : windowStarts(rgb.rows, side))
            for (int x : windowStarts(rgb.cols, side))
                views.push_back({cv::Rect(x, y, std::min(side, rgb.cols - x), std::min(side, rgb.rows - y)),
                                 double(kFaceInput) / side});
    }
    // One view at a time: the model pads with a constant of batch one, so it takes no batches.
    std::vector<std::vector<cv::Mat>> outputs(views.size());
    const int sizes[] = {1, kFaceInput, kFaceInput, 3};
    cv::Mat blob(4, sizes, CV_32F);
    cv::Mat input(kFaceInput, kFaceInput, CV_32FC3, blob.ptr<float>());
    for (std::size_t i = 0; i < views.size(); ++i) {
        const cv::Size scaled(std::min(kFaceInput, std::max(1, int(std::lround(views[i].source.width * views[i].scale)))),
                              std::min(kFaceInput, std::max(1, int(std::lround(views[i].source.height * views[i].scale)))));
        input.setTo(cv::Scalar::all(0));
        cv::Mat small;
        cv::resize(rgb(views[i].source), small, scaled, 0, 0, cv::INTER_AREA);
        cv::Mat target = input(cv::Rect(0, 0, scaled.width, scaled.height));
        small.convertTo(target, CV_32FC3, 1.0 / 127.5, -1.0);
        face.setInput(blob);
        face.forward(outputs[i], face.getUnconnectedOutLayersNames());
    }
    std::vector<PrivacyFinding> found;
    std::vector<cv::Rect2d> rects;
    std::vector<float> confidences;
    for (std::size_t v = 0; v < views.size(); ++v) {
        // Four outputs: scores and boxes of each grid, told apart by their shapes.
        const cv::Mat* scores[2] = {nullptr, nullptr};
        const cv::Mat* boxes[2] = {nullptr, nullptr};
        for (const cv::Mat& out : outputs[v]) {
            if (out.dims != 3)
                continue;
            const int grid = out.size[1] == 512 ? 0 : out.size[1] == 384 ? 1 : -1;
            if (grid >= 0)
                (out.size[2] == 1 ? scores : boxes)[grid] = &out;
        }
        if (!scores[0] || !scores[1] || !boxes[0] || !boxes[1])
            return found;
        for (int grid = 0; grid < 2; ++grid) {
            const int cells = grid == 0 ? 16 : 8;
            const int perCell = grid == 0 ? 2 : 6;
            const int anchors = cells * cells * perCell;
            const float* score = scores[grid]->ptr<float>();
            const float* box = boxes[grid]->ptr<float>();
            for (int a = 0; a < anchors; ++a) {
                const float s = sigmoid(score[a]);
                if (s < kFaceScore)
                    continue;
                const int cell = a / perCell;
                const float* b = box + std::size_t(a) * 16;
                const double cx = ((cell % cells) + 0.5) / cells * kFaceInput + b[0];
                const double cy = ((cell / cells) + 0.5) / cells * kFaceInput + b[1];
                const double w = b[2], h = b[3];
                if (!(w > 1 && h > 1))
                    continue;
                const double k = 1.0 / views[v].scale;
                rects.emplace_back(views[v].source.x + (cx - w / 2) * k, views[v].source.y + (cy - h / 2) * k, w * k,
                                   h * k);
                confidences.push_back(s);
            }
        }
    }
    std::vector<cv::Rect> integral;
    for (const cv::Rect2d& r : rects)
        integral.emplace_back(cv::Rect(int(r.x), int(r.y), int(std::ceil(r.width)), int(std::ceil(r.height))));
    std::vector<int> kept;
    cv::dnn::NMSBoxes(integral, confidences, kFaceScore, kFaceOverlap, kept);
    for (int i : kept) {
        const cv::Rect2d& r = rects[std::size_t(i)];
        found.push_back({PrivacyKind::Face, QRectF(r.x, r.y, r.width, r.height), confidences[std::size_t(i)]});
    }
    return found;
}

std::vector<PrivacyFinding> PrivacyFinder::Impl::plates(const cv::Mat& rgb)
{
    cv::Mat gray;
    cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
    std::vector<cv::Rect> rects;
    // Plates as lines of characters, whatever their font, colour and shape.
    if (useText)
        for (const QRect& r : text.Find(gray.data, gray.cols, gray.rows, int(gray.step)))
            rects.emplace_back(r.x(), r.y(), r.width(), r.height());
    std::vector<cv::Rect> found;
    // Windows taller than kPlateTallest of the picture are thrown away below: not looked for.
    const cv::Size tallest(std::numeric_limits<int>::max(), int(gray.rows * kPlateTallest));
    if (useCascade) {
        plate.detectMultiScale(gray, found, kPlateScaleStep, 3, 0, cv::Size(30, 10), tallest);
        rects.insert(rects.end(), found.begin(), found.end());
        cv::Mat wide;
        cv::resize(gray, wide, cv::Size(), kPlateStretch, 1.0, cv::INTER_LINEAR);
        found.clear();
        plate.detectMultiScale(wide, found, kPlateScaleStep, 3, 0, cv::Size(36, 12), tallest);
        for (const cv::Rect& r : found) {
            const int x = int(std::floor(r.x / kPlateStretch));
            rects.emplace_back(x, r.y, int(std::ceil((r.x + r.width) / kPlateStretch)) - x, r.height);
        }
    }
    // A plate found both ways (or at neighbouring scales, or in parts) is one plate: boxes of
    // about one height that overlap by a third of the smaller one are joined, so the plate's box is
    // the whole of them.
    std::vector<PrivacyFinding> plates;
    for (const cv::Rect& r : rects) {
        // Stretched, a long plate near the camera is found in a window some three times its
        // height; windows taller than this share of the picture are rows of house windows.
        if (r.height > gray.rows * kPlateTallest)
            continue;
        QRectF rect(r.x, r.y, r.width, r.height);
        for (auto it = plates.begin(); it != plates.end();) {
            const QRectF common = it->rect.intersected(rect);
            const double heights = it->rect.height() / rect.height();
            if (heights < 1.5 && heights > 1 / 1.5
                && common.width() * common.height()
                    > std::min(it->rect.width() * it->rect.height(), rect.width() * rect.height()) / 3) {
                rect |= it->rect;
                it = plates.erase(it);
            } else {
                ++it;
            }
        }
        plates.push_back({PrivacyKind::Plate, rect, 1.0f});
    }
    return plates;
}

PrivacyFinder::PrivacyFinder() : PrivacyFinder(FaceModelPath(), PlateCascadePath()) {}

PrivacyFinder::PrivacyFinder(const std::string& faceModel, const std::string& plateCascade)
    : m_impl(std::make_unique<Impl>())
{
    if (faceModel.empty()) {
        m_error = std::string("The face model ") + kFaceModelFile + " is not installed (run scripts/setup.sh).";
        return;
    }
    if (plateCascade.empty()) {
        m_error = "The number-plate cascade is not installed (install opencv-data).";
        return;
    }
    try {
        m_impl->face = cv::dnn::readNetFromONNX(faceModel);
        m_impl->face.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        m_impl->face.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    } catch (const cv::Exception&) {
        m_impl->face = cv::dnn::Net();
    }
    if (m_impl->face.empty()) {
        m_error = "The face model " + faceModel + " could not be read.";
        return;
    }
    if (!m_impl->plate.load(plateCascade))
        m_error = "The number-plate cascade " + plateCascade + " could not be read.";
}

PrivacyFinder::~PrivacyFinder() = default;

void PrivacyFinder::SetPlateMethods(bool cascade, bool text)
{
    m_impl->useCascade = cascade;
    m_impl->useText = text;
}

bool PrivacyFinder::Ready() const
{
    return m_error.empty();
}

std::vector<PrivacyFinding> PrivacyFinder::Find(const QImage& frame)
{
    if (!Ready() || frame.isNull())
        return {};
    const QImage rgb = frame.format() == QImage::Format_RGB888 ? frame : frame.convertToFormat(QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       std::size_t(rgb.bytesPerLine()));
    std::vector<PrivacyFinding> found;
    // Plates on the other core while the face network runs on this one.
    auto plates = std::async(std::launch::async, [&] {
        try {
            return m_impl->plates(view);
        } catch (const cv::Exception&) {
            return std::vector<PrivacyFinding>();
        }
    });
    try {
        found = m_impl->faces(view);
    } catch (const cv::Exception&) {
        // A frame OpenCV cannot take gives nothing rather than ending the export.
    }
    const std::vector<PrivacyFinding> platesFound = plates.get();
    found.insert(found.end(), platesFound.begin(), platesFound.end());
    return found;
}

std::string PrivacyFinder::FaceModelPath()
{
    std::vector<QString> candidates;
    if (const QByteArray dir = qgetenv("KESTREL_MODELS_DIR"); !dir.isEmpty())
        candidates.push_back(QDir(QFile::decodeName(dir)).filePath(kFaceModelFile));
    if (QCoreApplication::instance())
        candidates.push_back(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("models/") + kFaceModelFile));
    candidates.push_back(QDir(QString::fromLatin1(kInstalledModels)).filePath(kFaceModelFile));
    return firstExisting(candidates);
}

std::string PrivacyFinder::PlateCascadePath()
{
    return firstExisting({QString::fromLatin1(kPlateCascade)});
}
