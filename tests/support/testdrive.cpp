/*
 * Makes coded drives by running an external generator, and reads back the truth file the generator
 * writes beside them. MakeDrive keys a cache folder on the generator's size, modification time and
 * options. It builds the drive there once under an exclusive file lock, marks it whole and copies
 * it into the caller's folder; when no cache can be used, it runs the generator straight into that
 * folder. generate both runs the tool and checks its result through ReadDriveTruth. That parser
 * reads each "file=" line as one recording and every other "key=value" line as a value for the
 * whole drive.
 */
#include "testdrive.h"

#include "toolrun.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace TestSupport {

namespace {

// The generator's drives are the same for the same options, and ctest runs each case of a
// test program as a process of its own: each drive is made once per build and copied for
// every later case. The cache sits beside the generator (so a new build of it starts
// afresh), one folder per generator and options, made under a lock that the cases running
// at once share.
std::filesystem::path cacheFolder(const std::string& generator, const std::vector<std::string>& options)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // On error absolute gives an empty path, which stat then rejects, so the caller falls back to
    // building without a cache.
    const fs::path program = fs::absolute(generator, error);
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0)
        return {};
    // Size and modification time to the nanosecond stand for the generator's build: a rebuilt
    // generator gets a new key and so a new folder.
    std::string key = std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
                      std::to_string(info.st_mtim.tv_nsec);
    for (const std::string& option : options)
        key += '\0' + option;
    char name[32];
    // The key's hash, padded to sixteen hex digits, names the folder.
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(key));
    return program.parent_path() / "drive-cache" / name;
}

// Empty on success, else one sentence. A zero exit is not enough: a drive whose truth file is
// missing or inconsistent counts as a failure.
std::string generate(const std::string& generator, const std::string& folder, const std::vector<std::string>& options)
{
    std::vector<std::string> argv = {generator, "--out", folder};
    argv.insert(argv.end(), options.begin(), options.end());
    ToolOptions generous;
    generous.timeoutSeconds = 600;  // several recordings, on a loaded machine
    const ToolRun run = RunTool(argv, generous);
    if (!run.Succeeded())
        return "the drive generator could not make the drive: " + run.Summary();
    // ReadDriveTruth sets files to 0 both when the file is missing and when its recordings
    // disagree with its count, so either case lands here.
    if (ReadDriveTruth(folder).files == 0)
        return "the drive generator reported success but left no drive-truth.txt in " + folder;
    return {};
}

}  // namespace

std::string MakeDrive(const std::string& generator, const std::string& folder, const std::vector<std::string>& options)
{
    namespace fs = std::filesystem;
    // Checked before the cache is touched, so a machine without ffmpeg reports that even when a
    // cached drive exists.
    if (!OnPath("ffmpeg"))
        return "ffmpeg is not installed, so no coded drive can be made";
    const fs::path cache = cacheFolder(generator, options);
    std::error_code error;
    // create_directories returns false without error when the folder already exists, so only a
    // real error, or no key at all, skips the cache.
    if (cache.empty() || (!fs::create_directories(cache.parent_path(), error) && error))
        return generate(generator, folder, options);

    // One lock file per cache folder, beside it, so other generators or options never wait on it;
    // flock blocks while another case builds this drive.
    const int lock = ::open((cache.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Any failure to lock makes this case build its own drive directly in folder, without the
    // cache.
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0)
            ::close(lock);
        return generate(generator, folder, options);
    }
    // A drive is whole once its marker is there; anything else is a run cut short.
    const fs::path whole = cache / ".whole";
    std::string why;
    // The first case to hold the lock builds; later holders find the marker and only copy.
    if (!fs::exists(whole)) {
        // Clears whatever a run that was cut short left, before building again.
        fs::remove_all(cache, error);
        why = generate(generator, cache.string(), options);
        if (why.empty())
            std::ofstream(whole.string()) << "made\n";
    }
    ::close(lock);
    if (!why.empty())
        return why;
    fs::create_directories(folder, error);
    // Copies every entry but the marker, overwriting anything of the same name already in folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(cache)) {
        if (entry.path() == whole)
            continue;
        fs::copy(entry.path(), fs::path(folder) / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (error)
            return "the drive could not be copied from " + cache.string() + ": " + error.message();
    }
    return {};
}

namespace {

// "key=value key=value ..." of one line.
std::map<std::string, std::string> fields(const std::string& line)
{
    // Splits on whitespace; words without '=' are dropped, and a repeated key keeps its last
    // value. Example: "file=a.mp4 rear=- frames=30" gives file→a.mp4, rear→-, frames→30.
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
    // A missing key reads as 0; a value that is not a number makes std::stod throw out of the
    // caller.
    const auto it = f.find(key);
    return it == f.end() ? 0.0 : std::stod(it->second);
}

}  // namespace

// Skips blank and '#' lines and turns each line beginning with "file=" into one recording. An
// unreadable file yields no lines, so files stays 0.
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
            // at cannot throw here: the "file=" prefix guarantees the key.
            file.front = f.at("file");
            // A rear of "-" means there is no rear file, and becomes empty.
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
        // Only the first '=' splits, so a value may itself contain '='.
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
    // A count that disagrees with the number of file= lines marks the whole truth unreadable,
    // since files 0 is what callers test for.
    if (int(truth.recordings.size()) != truth.files)
        truth.files = 0;
    return truth;
}

}  // namespace TestSupport
