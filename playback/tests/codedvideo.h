#pragma once
// Recordings whose every frame carries its number as a visible code, made by
// ffmpeg at test time, and the reading of that code back from a picture: a
// test can then tell which frame an engine (or the screen) shows, to the
// frame. The code is a band along the top, an eighth of the height tall, in
// slots of a sixteenth of the width, white for 1 and black for 0: the first
// slot always white (black reads as no code), then the number's nine bits,
// least significant first (up to frame 511); the slots of the right-hand
// third stay black, where a picture-in-picture may cover them; the rest of the picture is one colour with the channel's name
// and the number written large, for a person looking at a screenshot.
#include <QDateTime>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace CodedVideo {

// The slots that carry the code: the marker and nine bits.
inline constexpr int kSlots = 10;

struct Recipe {
    double seconds = 4.0;
    int fps = 25;
    int width = 192;
    int height = 108;
    // The number of the file's first frame: a camera that starts a second
    // after the front carries the front's numbers of that moment.
    int firstCode = 0;
    // Frames from one key frame to the next; 0: one a second.
    int keyInterval = 0;
    QString colour = QStringLiteral("0x1f4e79");
    QString label = QStringLiteral("F");
    // The container's creation time; none when invalid.
    QDateTime created;
};

// Writes an H.264 recording (the container follows the path's extension).
// Empty when made, else one sentence saying why not.
inline QString Make(const QString& path, const Recipe& recipe)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return QStringLiteral("ffmpeg is not installed, so no coded recordings can be made");
    const int band = recipe.height / 8;
    const QString source = QStringLiteral("color=c=%1:size=%2x%3:rate=%4:duration=%5")
                               .arg(recipe.colour)
                               .arg(recipe.width)
                               .arg(recipe.height)
                               .arg(recipe.fps)
                               .arg(recipe.seconds);
    const QString text = QStringLiteral("drawtext=text='%1 %{eif\\:n+%2\\:d}':fontcolor=white:fontsize=%3:"
                                        "x=(w-tw)/2:y=%4+(h-%4-th)/2")
                             .arg(recipe.label)
                             .arg(recipe.firstCode)
                             .arg(recipe.height / 4)
                             .arg(band);
    // Slot s (0..15) holds bit s of 2 * number + 1, for s < kSlots.
    const QString code = QStringLiteral("geq=lum='if(lt(Y,%1),if(lt(X*16/W,%3)*bitand((N+%2)*2+1,pow(2,floor(X*16/W))),"
                                        "235,16),lum(X,Y))':cb='if(lt(Y,%1/2),128,cb(X,Y))':cr='if(lt(Y,%1/2),128,"
                                        "cr(X,Y))'")
                             .arg(band)
                             .arg(recipe.firstCode)
                             .arg(kSlots);
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                          QStringLiteral("-vf"), text + u',' + code,
                          QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                          QStringLiteral("veryfast"), QStringLiteral("-qp"), QStringLiteral("12"),
                          QStringLiteral("-g"), QString::number(recipe.keyInterval > 0 ? recipe.keyInterval : recipe.fps), QStringLiteral("-pix_fmt"),
                          QStringLiteral("yuv420p")};
    if (recipe.created.isValid())
        arguments << QStringLiteral("-metadata")
                  << QStringLiteral("creation_time=") + recipe.created.toUTC().toString(Qt::ISODate);
    arguments << path;
    QProcess run;
    run.start(ffmpeg, arguments);
    if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QStringLiteral("ffmpeg could not make %1: %2").arg(path, QString::fromLocal8Bit(run.readAllStandardError()));
    return {};
}

// The number a picture of a coded recording shows, read inside `picture`
// (where the frame lies in the image, scaled or not); -1 when the band does
// not hold a clean code there (no picture, black, a blend of two frames).
inline int Read(const QImage& image, QRect picture, bool mirrored = false)
{
    if (image.isNull() || picture.width() < 32 || picture.height() < 16)
        return -1;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int y = picture.top() + picture.height() / 16;
    if (y < 0 || y >= rgb.height())
        return -1;
    int value = 0;
    for (int bit = 0; bit < kSlots; ++bit) {
        const int slot = mirrored ? 15 - bit : bit;
        const int x = picture.left() + (2 * slot + 1) * picture.width() / 32;
        if (x < 0 || x >= rgb.width())
            return -1;
        const QRgb pixel = rgb.pixel(x, y);
        const int level = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
        if (level > 170)
            value |= 1 << bit;
        else if (level > 80)
            return -1;
    }
    return (value & 1) ? value >> 1 : -1;
}

inline int Read(const QImage& image)
{
    return Read(image, image.rect());
}

}  // namespace CodedVideo
