#pragma once
// A drive cut into files whose frame numbers run on from one file to the next, each frame
// carrying its number as CodedVideo's code, in the containers and codecs cameras write (H.264
// with and without B-frames, H.265, WMV in ASF) with a sound track; and the numbers of every
// frame of a clip read back from what ffmpeg decodes. Made by ffmpeg at test time.

#include "codedvideo.h"
#include "exporttool.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <sstream>

#include <string>
#include <vector>

namespace exporttest {

struct DriveFormat {
    const char* name;       // for the test's name
    const char* extension;  // ".mp4"
    std::vector<std::string> video;  // ffmpeg's video encoder options
    std::vector<std::string> audio;  // ffmpeg's sound encoder options
};

inline const std::vector<DriveFormat>& DriveFormats()
{
    static const std::vector<DriveFormat> kFormats = {
        {"h264_bframes_mp4", ".mp4", {"-c:v", "copy"}, {"-c:a", "aac"}},
        {"h264_plain_mp4", ".mp4", {"-c:v", "libx264", "-qp", "12", "-bf", "0", "-g", "25"}, {"-c:a", "aac"}},
        {"h265_mp4", ".mp4", {"-c:v", "libx265", "-x265-params", "log-level=error:keyint=25:min-keyint=25", "-crf", "14",
                              "-tag:v", "hvc1"}, {"-c:a", "aac"}},
        {"h264_mov", ".mov", {"-c:v", "copy"}, {"-c:a", "aac"}},
        {"h264_mkv", ".mkv", {"-c:v", "copy"}, {"-c:a", "aac"}},
        {"h264_ts", ".ts", {"-c:v", "copy"}, {"-c:a", "aac"}},
        {"wmv_asf", ".asf", {"-c:v", "wmv2", "-q:v", "1", "-g", "12"}, {"-c:a", "wmav2"}},
    };
    return kFormats;
}

struct CodedDrive {
    std::vector<fs::path> files;
    int fps = 25;
    int width = 256, height = 144;
    std::string why;  // why it could not be made; empty when made
};

// files of seconds each, in format, in folder as NAME_1EXT, NAME_2EXT...; file i's first frame
// carries number i * seconds * fps. Files of another picture size cannot be joined to these.
inline CodedDrive MakeCodedDrive(const fs::path& folder, const std::string& name, const DriveFormat& format,
                                 int files, double seconds, int width = 256, int height = 144)
{
    CodedDrive drive;
    drive.width = width;
    drive.height = height;
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) {
        const fs::path coded = folder / (name + "_" + std::to_string(i + 1) + ".coded.mp4");
        CodedVideo::Recipe recipe;
        recipe.seconds = seconds;
        recipe.fps = drive.fps;
        recipe.width = width;
        recipe.height = height;
        recipe.firstCode = int(i * seconds * drive.fps + 0.5);
        const QString why = CodedVideo::Make(QString::fromStdString(coded.string()), recipe);
        if (!why.isEmpty()) {
            drive.why = why.toStdString();
            return drive;
        }
        const fs::path file = folder / (name + "_" + std::to_string(i + 1) + format.extension);
        std::vector<std::string> args{"ffmpeg", "-v", "error", "-y", "-i", coded.string(), "-f", "lavfi", "-i",
                                      "sine=frequency=" + std::to_string(300 + 100 * i) + ":sample_rate=48000:duration="
                                          + std::to_string(seconds),
                                      "-map", "0:v", "-map", "1:a", "-pix_fmt", "yuv420p"};
        args.insert(args.end(), format.video.begin(), format.video.end());
        args.insert(args.end(), format.audio.begin(), format.audio.end());
        args.push_back(file.string());
        const ToolRun run = spawn(args, folder);
        fs::remove(coded);
        if (run.status != 0) {
            drive.why = "ffmpeg could not make " + file.string() + ": " + run.err;
            return drive;
        }
        drive.files.push_back(file);
    }
    return drive;
}

// The number of every frame of clip as ffmpeg shows them, in order; -1 for a frame without a
// clean code. The picture is width x height; the code is read in `where` (the whole picture when
// empty), where a copy lays the camera's picture out.
inline std::vector<int> FrameCodes(const fs::path& clip, int width, int height, const fs::path& scratch,
                                   QRect where = {})
{
    const fs::path raw = scratch / (clip.filename().string() + ".rgb");
    const ToolRun run = spawn({"ffmpeg", "-v", "error", "-y", "-i", clip.string(), "-map", "0:v:0", "-vsync", "0", "-f", "rawvideo",
                               "-pix_fmt", "rgb24", "-s", std::to_string(width) + "x" + std::to_string(height),
                               raw.string()},
                              scratch);
    std::vector<int> codes;
    if (run.status != 0)
        return codes;
    const std::string bytes = readAll(raw);
    fs::remove(raw);
    const std::size_t frame = std::size_t(width) * std::size_t(height) * 3;
    for (std::size_t at = 0; at + frame <= bytes.size(); at += frame) {
        const QImage image(reinterpret_cast<const uchar*>(bytes.data() + at), width, height, width * 3,
                           QImage::Format_RGB888);
        codes.push_back(where.isEmpty() ? CodedVideo::Read(image) : CodedVideo::Read(image, where));
    }
    return codes;
}

// Where codes breaks the run first..last (each number once, in order): "" when it does not,
// else the place and what was found.
inline std::string RunBreak(const std::vector<int>& codes, int first, int last)
{
    if (codes.empty())
        return "no frames";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int wanted = first + int(i);
        if (codes[i] != wanted)
            return "frame " + std::to_string(i) + " shows " + std::to_string(codes[i]) + " instead of "
                + std::to_string(wanted);
    }
    if (codes.back() != last)
        return "the run ends at " + std::to_string(codes.back()) + " instead of " + std::to_string(last);
    return {};
}

// The presentation times of the video packets of clip that are shown, as ffprobe reads them, in
// order. A packet past an edit list's end (flagged D: decoded but not shown) is left out.
inline std::vector<double> PacketTimes(const fs::path& clip, const fs::path& scratch)
{
    const ToolRun run = spawn({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                               "packet=pts_time,flags", "-of", "csv=p=0", clip.string()},
                              scratch);
    std::vector<double> times;
    std::istringstream in(run.out);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t comma = line.find(',');
        const std::string time = line.substr(0, comma);
        const std::string flags = comma == std::string::npos ? "" : line.substr(comma + 1);
        if (!time.empty() && time != "N/A" && flags.find('D') == std::string::npos)
            times.push_back(std::atof(time.c_str()));
    }
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace exporttest
