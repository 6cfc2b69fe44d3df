/*
 * Turns a request for a still into a combined picture and then into three files. MakeStill checks
 * the request and the destination, then decodes frames from a window around the moment through
 * SpanFrames, each cut to the region plus a search margin. It keeps a sliding queue of frames up
 * to the moment and a few after it, picks an even run around the moment's frame and hands it to
 * MultiFrameStill::Make. WriteStill encodes both pictures as PNG, hashes them, builds the steps
 * text that names those hashes and writes all three files, refusing any name that exists.
 * RunStillExport chains the two, and ReadSavedStill parses a steps file back and loads its
 * pictures.
 */
#include "stillexport.h"

#include "carddestination.h"
#include "clipreport.h"
#include "clipsfolder.h"
#include "exportexitcode.h"
#include "filebytes.h"
#include "spanframes.h"

#include <QBuffer>
#include <QFile>
#include <QCryptographicHash>
#include <QElapsedTimer>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// Creates the folder and any missing parents, recursing up through filebytes::Folder until a
// folder exists. An EEXIST counts as success only when the path is now a folder, so a plain file
// in the way still fails.
bool makePath(const QByteArray& path)
{
    if (path.isEmpty() || filebytes::IsFolder(path))
        return true;
    const QByteArray parent = filebytes::Folder(path);
    // The parent != path test stops the recursion at a path whose folder is itself.
    if (parent != path && !makePath(parent))
        return false;
    return ::mkdir(path.constData(), 0777) == 0 || (errno == EEXIST && filebytes::IsFolder(path));
}

// Written whole under a temporary name of its own, then linked to its name, which fails when a
// file of that name exists: a failure leaves the folder as it was, and no file is ever replaced.
bool writeWhole(const QByteArray& path, const QByteArray& content, std::string* error)
{
    // The process id keeps two exports of the same name from sharing a temporary, and O_EXCL makes
    // a leftover temporary fail the open rather than be reused.
    const QByteArray temporary = path + ".part-" + QByteArray::number(qint64(::getpid()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot write " + path.toStdString() + ": " + filebytes::Reason(errno);
        return false;
    }
    qint64 done = 0;
    // write may store fewer bytes than asked, so the loop resumes from done. EINTR retries, and
    // any other zero or negative count ends in failure with the temporary removed.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = "cannot write " + path.toStdString() + ": " + filebytes::Reason(errno);
            ::close(fd);
            ::unlink(temporary.constData());
            return false;
        }
        done += n;
    }
    const bool closed = ::close(fd) == 0;
    // link, unlike rename, refuses an existing target with EEXIST. The errno read below comes from
    // whichever of close or link failed.
    if (!closed || ::link(temporary.constData(), path.constData()) != 0) {
        *error = errno == EEXIST ? path.toStdString() + " exists already and is never replaced"
                                 : "cannot write " + path.toStdString() + ": " + filebytes::Reason(errno);
        ::unlink(temporary.constData());
        return false;
    }
    ::unlink(temporary.constData());
    return true;
}

// The PNG is kept in memory so that the bytes that are hashed are the same bytes that get written.
QByteArray png(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// printf-style fixed decimals, e.g. fixed(12.3456, 3) gives "12.346".
std::string fixed(double value, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Builds a result that carries only an exit code and a sentence; every other field keeps its
// default.
StillExportResult failure(int code, std::string why)
{
    StillExportResult result;
    result.exitCode = code;
    result.error = std::move(why);
    return result;
}

} // namespace

// Joins filebytes::BaseName of the recording and FormatSeconds of the moment with an underscore.
// All three files share this stem, and ReadSavedStill recovers it by stripping "-still.txt".
std::string StillName(const std::string& recording, double seconds)
{
    return (filebytes::BaseName(bytes(recording)) + "_" + FormatSeconds(seconds).toUtf8()).toStdString();
}

// The line prefixes Source, Moment, Region and Frames asked are what ReadSavedStill parses back,
// so changing their wording or their first token breaks reading saved stills.
std::string StillStepsText(const StillRequest& request, const StillResult& still, const std::string& sourceSha256,
                           QSize pictureSize, const std::vector<std::pair<std::string, std::string>>& outputs)
{
    const QRect& r = request.region;
    std::string text;
    text += "Still made from several frames\n";
    text += "Program: kestrelexport " + request.programVersion + "\n";
    text += "Source: " + filebytes::Absolute(bytes(request.recording)).toStdString() + "\n";
    text += "Source SHA-256: " + sourceSha256 + "\n";
    text += "The source was only read; nothing in it was changed.\n";
    text += "Moment: " + fixed(request.seconds, 3) + " s\n";
    text += "Region: " + std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + ","
        + std::to_string(r.height()) + " (x,y,width,height in the recording's pixels; picture "
        + std::to_string(pictureSize.width()) + "x" + std::to_string(pictureSize.height()) + ")\n";
    // The still's size is the region times the scale, e.g. a 100x40 region at scale 4 gives
    // 400x160 px.
    text += "Scale: " + std::to_string(request.scale) + " (still " + std::to_string(r.width() * request.scale) + "x"
        + std::to_string(r.height() * request.scale) + " px)\n";
    // Left out is decoded minus used, e.g. 17 steps with 7 used gives 10.
    text += "Frames asked: " + std::to_string(request.frames) + "; decoded around the moment: "
        + std::to_string(still.steps.size()) + "; used: " + std::to_string(still.used) + "; left out: "
        + std::to_string(int(still.steps.size()) - still.used) + "\n";
    text += "Method: " + still.method + "\n";
    text += "Plain enlargement: the moment's frame, the region resampled bicubically by the same scale.\n";
    text += "\nFrame  time (s)  shift x (px)  shift y (px)  correlation  used\n";
    for (std::size_t i = 0; i < still.steps.size(); ++i) {
        const StillFrameStep& s = still.steps[i];
        char line[160];
        // Rows are numbered from 1. The buffer holds only the fixed columns; the used or reason
        // text is appended outside it, so a long reason is not cut.
        std::snprintf(line, sizeof line, "%5zu  %8.3f  %12.3f  %12.3f  %11.3f  ", i + 1, s.seconds, s.shift.x(),
                      s.shift.y(), s.correlation);
        text += line;
        if (s.reference)
            text += "yes (the moment's frame, the reference)";
        else if (s.used)
            text += "yes";
        else
            text += "no: " + s.leftOutBecause;
        text += "\n";
    }
    text += "\nFiles written:\n";
    for (const auto& [name, sha] : outputs)
        text += "  " + name + "  SHA-256 " + sha + "\n";
    // Uses the same three-decimal moment as the Moment line, so the command and the text agree.
    text += "To reproduce: kestrelexport SOURCE --still " + fixed(request.seconds, 3) + " --region "
        + std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + ","
        + std::to_string(r.height()) + " --frames " + std::to_string(request.frames) + " --scale "
        + std::to_string(request.scale) + "\n";
    return text;
}

// Checks run in this order: file, moment, frames 1..61, scale 1..4, region size, destination. Each
// failure returns at once with its exit code, before any decoding, so a bad folder is refused
// before the slow part.
StillExportResult MakeStill(const StillRequest& request, const std::function<bool()>& cancelled)
{
    const QByteArray recording = bytes(request.recording);
    if (!filebytes::IsRegularFile(recording))
        return failure(kClipExportMissing, "there is no recording at " + request.recording);
    if (!std::isfinite(request.seconds) || request.seconds < 0)
        return failure(kClipExportBadRequest, "the moment must be a number of seconds from 0 on");
    if (request.frames < 1 || request.frames > 61)
        return failure(kClipExportBadRequest, "--frames goes from 1 to 61");
    if (request.scale < 1 || request.scale > 4)
        return failure(kClipExportBadRequest, "--scale goes from 1 to 4");
    if (request.region.width() <= 0 || request.region.height() <= 0)
        return failure(kClipExportBadRequest, "the region needs a width and a height of at least 1 pixel");
    const QByteArray destination =
        filebytes::Absolute(bytes(request.outFolder.empty() ? DefaultClipsFolder() : request.outFolder));
    if (const auto why = RefusedDestination(destination, recording))
        return failure(kClipExportBadRequest, *why);
    // A missing callback means never cancelled. The same lambda goes to the decoder so it can stop
    // between frames.
    const auto stopped = [&cancelled] { return cancelled && cancelled(); };

    // Enough time either side for the frames asked at 10 frames a second or more.
    QElapsedTimer clock;
    clock.start();
    // This is the half-width of the decode window: 0.1 s per frame asked plus two, at least 1 s.
    // For example, 9 frames give max(1, 1.1) = 1.1 s and 61 frames give 6.3 s.
    const double reach = std::max(1.0, 0.1 * (request.frames + 2));
    // Each frame cut at once to what the search can reach, and only that converted: the memory and
    // the work stay small at any picture size.
    const int room = 3 * MultiFrameStill::MarginFor(request.region);
    // The window never starts before 0. The crop is the region grown by room on each side, so
    // decoded frames hold only that part and the region must later be shifted by decoder.Part().
    SpanFrames decoder(request.recording, std::max(0.0, request.seconds - reach), request.seconds + reach,
                       stopped, request.region.adjusted(-room, -room, room, room));
    if (!decoder.Opened())
        return failure(kClipExportMissing, decoder.Error());
    // The same failure serves the check on the first frame and the check after the loop.
    const auto outsidePicture = [&request](QSize pictureSize) {
        return failure(kClipExportBadRequest,
                       "the region " + std::to_string(request.region.x()) + "," + std::to_string(request.region.y())
                           + "," + std::to_string(request.region.width()) + ","
                           + std::to_string(request.region.height()) + " lies outside the picture ("
                           + std::to_string(pictureSize.width()) + "x" + std::to_string(pictureSize.height()) + ")");
    };

    // Up to all the frames asked before the moment too: near the recording's end they make up
    // for those missing after it.
    const int before = request.frames - 1;
    // Frames at or before the moment are queued, keeping at most before + 1 with the oldest
    // dropped. Frames after it are appended until after reaches frames - 1.
    std::deque<StillFrameInput> kept;
    // This is the index in kept of the moment's frame: the last frame at or before the moment, or
    // the first frame when all come after it, and -1 until one is seen.
    int reference = -1;
    int after = 0;
    QRect region;
    QSize pictureSize;
    QImage frame;
    double bufferSeconds = 0;
    double seconds = 0;  // the recording's own time, as the player shows it
    while (decoder.Next(&frame, &bufferSeconds, &seconds)) {
        // Set once, from the first decoded frame. The region is checked against the full picture
        // and then translated into the cropped part's coordinates.
        if (pictureSize.isEmpty()) {
            pictureSize = decoder.SourceSize();
            if (!QRect(QPoint(0, 0), pictureSize).contains(request.region))
                return outsidePicture(pictureSize);
            region = request.region.translated(-decoder.Part().topLeft());
        }
        // The 1e-6 tolerates rounding in frame times, so a frame stamped at exactly the moment
        // counts as at or before it.
        const bool atOrBefore = seconds <= request.seconds + 1e-6;
        // Example with frames 9: before is 8, so up to 9 frames at or before the moment are kept,
        // the last being the reference. Up to 8 follow it, giving at most 17 to choose from.
        if (atOrBefore || reference < 0) {
            kept.push_back({frame, seconds});
            if (atOrBefore) {
                if (int(kept.size()) > before + 1)
                    kept.pop_front();
                reference = int(kept.size()) - 1;
            } else {
                reference = int(kept.size()) - 1;  // the moment lies before the first frame
            }
            continue;
        }
        kept.push_back({frame, seconds});
        // With frames 1 the loop breaks at the first frame after the moment; that frame is stored
        // but never chosen, since count is then 1.
        if (++after >= request.frames - 1)
            break;
    }
    // A region wholly outside the picture leaves no part to decode.
    if (pictureSize.isEmpty() && !decoder.SourceSize().isEmpty()
        && !QRect(QPoint(0, 0), decoder.SourceSize()).contains(request.region))
        return outsidePicture(decoder.SourceSize());
    // Checked before the emptiness tests, so a cancelled run reports cancellation rather than a
    // missing frame.
    if (stopped())
        return failure(kClipExportCancelled, "cancelled");
    // A decoder error counts only when nothing was kept; frames decoded before an error are still
    // used.
    if (!decoder.Error().empty() && kept.empty())
        return failure(kClipExportFailed, decoder.Error());
    if (kept.empty() || reference < 0)
        return failure(kClipExportBadRequest, "the recording has no frame at " + fixed(request.seconds, 1) + " s");

    // The frames asked, as even either side of the moment as the recording allows.
    const int total = int(kept.size());
    const int count = std::min(request.frames, total);
    // Example: 17 kept, reference 8, 9 asked gives first = clamp(4, 0, 8) = 4, centring the
    // moment. Near the end, with 13 kept and reference 12, first = clamp(8, 0, 4) = 4, so every
    // extra frame comes from before the moment.
    const int first = std::clamp(reference - (count - 1) / 2, 0, total - count);
    std::vector<StillFrameInput> chosen(kept.begin() + first, kept.begin() + first + count);

    StillOptions options;
    options.region = region;
    options.scale = request.scale;
    StillExportResult result;
    result.decodeSeconds = double(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    // reference - first is the moment's index within chosen. decodeSeconds covers validation and
    // decoding; combineSeconds covers only Make.
    result.still = MultiFrameStill::Make(chosen, reference - first, options);
    result.combineSeconds = double(clock.nsecsElapsed()) / 1e9;
    if (!result.still.error.empty())
        return failure(kClipExportFailed, result.still.error);
    // Cancelling during Make is noticed only here, and a cancelled result is dropped even when it
    // is complete.
    if (stopped())
        return failure(kClipExportCancelled, "cancelled");
    result.pictureSize = pictureSize;
    return result;
}

// Refuses a failed result or one with no still. The destination is resolved and checked again from
// the request passed in here.
StillExportResult WriteStill(const StillRequest& request, const StillExportResult& made)
{
    if (made.exitCode != kClipExportOk || made.still.still.isNull())
        return failure(kClipExportBadRequest, "there is no still to write");
    const QByteArray recording = bytes(request.recording);
    const QByteArray destination =
        filebytes::Absolute(bytes(request.outFolder.empty() ? DefaultClipsFolder() : request.outFolder));
    if (const auto why = RefusedDestination(destination, recording))
        return failure(kClipExportBadRequest, *why);
    // Starting from the made result carries the still, the timings and the picture size into what
    // is returned; files then lists only what this call wrote.
    StillExportResult result = made;
    result.files.clear();
    if (!makePath(destination))
        return failure(kClipExportBadRequest, "cannot make the folder " + destination.toStdString() + ": "
                                                  + filebytes::Reason(errno));
    const std::string name = StillName(request.recording, request.seconds);
    const QByteArray framePng = png(result.still.plain);
    const QByteArray stillPng = png(result.still.still);
    // The hashes come from the exact bytes written later, so the steps text names the files' real
    // SHA-256. The text file cannot list its own hash and is not in outputs.
    const auto sha = [](const QByteArray& data) {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString();
    };
    const std::vector<std::pair<std::string, std::string>> outputs{{name + "-frame.png", sha(framePng)},
                                                                   {name + "-still.png", sha(stillPng)}};
    const std::string steps = StillStepsText(request, result.still, filebytes::Sha256(recording).toStdString(),
                                             result.pictureSize, outputs);
    const std::vector<std::pair<QByteArray, QByteArray>> files{
        {filebytes::Join(destination, bytes(outputs[0].first)), framePng},
        {filebytes::Join(destination, bytes(outputs[1].first)), stillPng},
        {filebytes::Join(destination, bytes(name + "-still.txt")), QByteArray::fromStdString(steps)}};
    // All three names are checked before any is written, so an existing file stops the save before
    // anything new is created. writeWhole's link still refuses a file that appears in between.
    for (const auto& [path, content] : files) {
        struct stat existing {};
        if (::lstat(path.constData(), &existing) == 0)
            return failure(kClipExportFailed, path.toStdString() + " exists already and is never replaced");
    }
    for (const auto& [path, content] : files) {
        std::string error;
        // The files this call already wrote are unlinked before returning, so a failed save does
        // not leave a partial set.
        if (!writeWhole(path, content, &error)) {
            for (const std::string& written : result.files)
                ::unlink(written.c_str());
            return failure(kClipExportFailed, error);
        }
        result.files.push_back(path.toStdString());
    }
    return result;
}

StillExportResult RunStillExport(const StillRequest& request)
{
    const StillExportResult made = MakeStill(request);
    // WriteStill runs only after a successful MakeStill; otherwise the failed result is returned
    // unchanged. No cancel callback is passed, so this path cannot be cancelled.
    return made.exitCode == kClipExportOk ? WriteStill(request, made) : made;
}

// Derives the two picture paths from the steps path, reads the text and picks out fields by their
// line prefixes. Fields missing from the text keep their defaults, and both pictures must load or
// the read fails with a sentence in why.
std::optional<SavedStill> ReadSavedStill(const std::string& stepsPath, std::string* why)
{
    static const std::string kSuffix = "-still.txt";
    SavedStill saved;
    saved.stepsPath = stepsPath;
    // The path must be longer than the suffix so that a stem remains, e.g. "a-still.txt" gives the
    // stem "a".
    if (stepsPath.size() <= kSuffix.size() || stepsPath.compare(stepsPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
        *why = stepsPath + " is not the steps file of a still (NAME-still.txt)";
        return std::nullopt;
    }
    const std::string stem = stepsPath.substr(0, stepsPath.size() - kSuffix.size());
    saved.framePath = stem + "-frame.png";
    saved.stillPath = stem + "-still.png";
    // A steps file is a few kilobytes; anything far larger is not one.
    QFile steps(QString::fromUtf8(bytes(stepsPath)));
    // 1 << 20 is 1 MiB; a larger file is refused before it is opened.
    if (steps.size() > 1 << 20 || !steps.open(QIODevice::ReadOnly)) {
        *why = "cannot read " + stepsPath;
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(steps.readAll());
    if (!text.startsWith(QStringLiteral("Still made from several frames\n"))) {
        *why = stepsPath + " is not the steps file of a still";
        return std::nullopt;
    }
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Source: ")))
            saved.source = line.mid(8).toStdString();
        else if (line.startsWith(QStringLiteral("Moment: ")))
            saved.seconds = line.mid(8).section(u' ', 0, 0).toDouble();
        else if (line.startsWith(QStringLiteral("Region: "))) {
            // Only the text before the first space is used, and it needs exactly four
            // comma-separated numbers, else region keeps its default.
            const QStringList n = line.mid(8).section(u' ', 0, 0).split(u',');
            if (n.size() == 4)
                saved.region = QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        } else if (line.startsWith(QStringLiteral("Frames asked: "))) {
            saved.asked = line.mid(14).section(u';', 0, 0).toInt();
            // Example: "Frames asked: 9; decoded around the moment: 17; used: 7; left out: 10"
            // gives asked 9 and used 7. Text that is not a number gives 0.
            saved.used = line.section(QStringLiteral("used: "), 1, 1).section(u';', 0, 0).toInt();
        }
    }
    // The pictures are loaded from the derived paths, not from any name given in the text.
    saved.plain = QImage(QString::fromUtf8(bytes(saved.framePath)), "PNG");
    saved.still = QImage(QString::fromUtf8(bytes(saved.stillPath)), "PNG");
    if (saved.plain.isNull() || saved.still.isNull()) {
        *why = "the pictures of " + stepsPath + " (" + filebytes::FileName(bytes(saved.framePath)).toStdString()
            + ", " + filebytes::FileName(bytes(saved.stillPath)).toStdString() + ") cannot be read";
        return std::nullopt;
    }
    return saved;
}
