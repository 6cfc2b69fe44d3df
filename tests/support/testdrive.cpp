#include "testdrive.h"

#include "toolrun.h"

#include <fstream>
#include <map>
#include <sstream>

namespace TestSupport {

std::string MakeDrive(const std::string& generator, const std::string& folder, const std::vector<std::string>& options)
{
    if (!OnPath("ffmpeg"))
        return "ffmpeg is not installed, so no coded drive can be made";
    std::vector<std::string> argv = {generator, "--out", folder};
    argv.insert(argv.end(), options.begin(), options.end());
    ToolOptions generous;
    generous.timeoutSeconds = 600;  // several recordings, on a loaded machine
    const ToolRun run = RunTool(argv, generous);
    if (!run.Succeeded())
        return "the drive generator could not make the drive: " + run.Summary();
    if (ReadDriveTruth(folder).files == 0)
        return "the drive generator reported success but left no drive-truth.txt in " + folder;
    return {};
}

namespace {

// "key=value key=value ..." of one line.
std::map<std::string, std::string> fields(const std::string& line)
{
    std::map<std::string, std::string> out;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        const std::size_t eq = word.find('=');
        if (eq != std::string::npos)
            out[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
}

double number(const std::map<std::string, std::string>& f, const std::string& key)
{
    const auto it = f.find(key);
    return it == f.end() ? 0.0 : std::stod(it->second);
}

}  // namespace

DriveTruth ReadDriveTruth(const std::string& folder)
{
    DriveTruth truth;
    std::ifstream in(folder + "/drive-truth.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("file=", 0) == 0) {
            const auto f = fields(line);
            DriveFileTruth file;
            file.front = f.at("file");
            file.rear = f.count("rear") && f.at("rear") != "-" ? f.at("rear") : std::string();
            file.start = f.count("start") ? f.at("start") : std::string();
            file.firstFrame = int(number(f, "first_frame"));
            file.frames = int(number(f, "frames"));
            file.events = int(number(f, "events"));
            file.distanceMetres = number(f, "distance_m");
            file.topSpeedKmh = number(f, "top_speed_kmh");
            truth.recordings.push_back(file);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "files")
            truth.files = std::stoi(value);
        else if (key == "seconds_per_file")
            truth.secondsPerFile = std::stoi(value);
        else if (key == "fps")
            truth.fps = std::stoi(value);
        else if (key == "frames")
            truth.frames = std::stoi(value);
        else if (key == "start")
            truth.start = value;
        else if (key == "duration_s")
            truth.durationSeconds = std::stod(value);
        else if (key == "telemetry")
            truth.telemetry = value;
        else if (key == "distance_m")
            truth.distanceMetres = std::stod(value);
        else if (key == "top_speed_kmh")
            truth.topSpeedKmh = std::stod(value);
        else if (key == "events")
            truth.events = std::stoi(value);
        else if (key == "event_drive_s")
            truth.eventDriveSeconds.push_back(std::stod(value));
    }
    if (int(truth.recordings.size()) != truth.files)
        truth.files = 0;
    return truth;
}

}  // namespace TestSupport
