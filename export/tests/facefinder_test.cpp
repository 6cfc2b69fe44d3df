// The finder's faces that are not posed, at the working size (540 lines): the cameraman of
// scikit-image's sample pictures (public domain), a face seen from the side at his viewfinder, as
// he is and mirrored, small and large, in the open and behind a tinted windscreen with a sky's
// reflection on it.
#include "privacyfinder.h"
#include "privacytracker.h"

#include "skiporfail.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <string>

namespace {

constexpr QSize kWorking(720, 540);
const QString kCameraman = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/camera.png");
// His head in the 512x512 picture, and his face in it (the ear to the tip of the nose, the brow to
// the chin).
const QRect kHead(150, 60, 150, 170);
const QRectF kFace(185, 115, 90, 95);

// A street-like ground: a house front's plaster with a few windows, grain.
QImage Ground(quint32 seed)
{
    QImage picture(kWorking, QImage::Format_RGB888);
    picture.fill(QColor(168, 160, 150));
    QRandomGenerator random(seed);
    QPainter p(&picture);
    for (int x = 20; x < kWorking.width(); x += 130)
        p.fillRect(QRect(x + random.bounded(20), 40 + random.bounded(30), 60, 90), QColor(60, 70, 85));
    p.fillRect(QRect(0, 420, kWorking.width(), 120), QColor(90, 90, 92));
    p.end();
    for (int y = 0; y < picture.height(); ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < picture.width() * 3; ++x)
            line[x] = uchar(std::clamp(int(line[x]) + random.bounded(9) - 4, 0, 255));
    }
    return picture;
}

struct FaceCase {
    double height;  // of the face, working pixels
    bool mirrored;  // looking left rather than right
    bool behindGlass;
};

}  // namespace

// Seen from the side, 32 to 96 working pixels high, either way, bare or behind a windscreen: the
// face is found, and its box padded covers it.
TEST(FaceFinder, FindsAFaceSeenFromTheSideEitherWayAndBehindAWindscreen)
{
    const QImage cameraman(kCameraman);
    if (cameraman.isNull())
        KESTREL_GTEST_SKIP_OR_FAIL(QStringLiteral("The cameraman picture is missing (install python3-skimage)."));
    PrivacyFinder finder;
    if (!finder.Ready())
        KESTREL_GTEST_SKIP_OR_FAIL(finder.Error());
    const FaceCase cases[] = {
        {32, false, false}, {32, true, false}, {48, false, true}, {48, true, false},
        {64, true, true},   {64, false, false}, {96, false, false}, {96, true, true},
    };
    int index = 0;
    for (const FaceCase& c : cases) {
        QImage picture = Ground(quint32(200 + index));
        const double k = c.height / kFace.height();
        QImage head = cameraman.copy(kHead).convertToFormat(QImage::Format_RGB888);
        QRectF face = kFace.translated(-kHead.topLeft());
        if (c.mirrored) {
            head = head.mirrored(true, false);
            face.moveLeft(kHead.width() - face.right());
        }
        head = head.scaled(QSize(int(kHead.width() * k), int(kHead.height() * k)), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
        const QPointF at(120 + 70 * (index % 7), 120 + 30 * (index % 5));
        QPainter p(&picture);
        p.drawImage(at, head);
        if (c.behindGlass) {
            // A green tint, a third of the light lost, and a sky's reflection across the glass.
            p.fillRect(QRectF(at, QSizeF(head.size())), QColor(20, 60, 40, 90));
            QLinearGradient sky(at, at + QPointF(head.width(), head.height()));
            sky.setColorAt(0, QColor(230, 235, 245, 70));
            sky.setColorAt(0.5, QColor(230, 235, 245, 10));
            sky.setColorAt(1, QColor(230, 235, 245, 50));
            p.fillRect(QRectF(at, QSizeF(head.size())), sky);
        }
        p.end();
        const QRectF truth(at.x() + face.x() * k, at.y() + face.y() * k, face.width() * k, face.height() * k);
        if (const QByteArray keep = qgetenv("KESTREL_SCREENSHOTS"); !keep.isEmpty())
            picture.save(QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("face-case-%1.png").arg(index)));
        double covered = 0;
        std::string boxes;
        for (const PrivacyFinding& f : finder.Find(picture)) {
            if (f.kind != PrivacyKind::Face)
                continue;
            const QRectF common = PadPrivacyBox(f.rect, PrivacyKind::Face) & truth;
            covered = std::max(covered, common.width() * common.height() / (truth.width() * truth.height()));
            boxes += " " + std::to_string(int(f.rect.x())) + "," + std::to_string(int(f.rect.y())) + " "
                + std::to_string(int(f.rect.width())) + "x" + std::to_string(int(f.rect.height()));
        }
        EXPECT_GE(covered, 0.9) << "faces found:" << boxes << "; a face " << c.height << " px, "
                                << (c.mirrored ? "looking left" : "looking right")
                                << (c.behindGlass ? ", behind a windscreen" : "");
        ++index;
    }
}
