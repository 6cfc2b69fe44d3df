#pragma once
// Coded drives made at run time by tools/make-drive, and the truth it writes
// beside them (drive-truth.txt): what a reader should find in the drive. A
// test built with KESTREL_MAKE_DRIVE defined (the generator's path) may leave
// the generator out.
#include <string>
#include <vector>

namespace TestSupport {

struct DriveFileTruth {
    std::string front, rear;  // file names in the drive's folder; rear empty without one
    std::string start;        // the camera's clock, "2024-05-01T12:00:04"
    int firstFrame = 0;
    int frames = 0;
    int events = 0;
    double distanceMetres = 0;
    double topSpeedKmh = 0;
};

struct DriveTruth {
    int files = 0;
    int secondsPerFile = 0;
    int fps = 0;
    int frames = 0;
    std::string start;
    double durationSeconds = 0;
    std::string telemetry;  // "freegps", "log" or "none"
    double distanceMetres = 0;
    double topSpeedKmh = 0;
    int events = 0;
    std::vector<double> eventDriveSeconds;
    std::vector<DriveFileTruth> recordings;
};

// Runs `generator --out folder options...`. Empty when it made the drive,
// else one sentence saying why not (ffmpeg missing, ...), for
// KESTREL_QSKIP_OR_FAIL / KESTREL_GTEST_SKIP_OR_FAIL.
std::string MakeDrive(const std::string& generator, const std::string& folder,
                      const std::vector<std::string>& options = {});

// The truth of the drive in folder; files 0 when it cannot be read.
DriveTruth ReadDriveTruth(const std::string& folder);

#ifdef KESTREL_MAKE_DRIVE
inline std::string MakeDrive(const std::string& folder, const std::vector<std::string>& options = {})
{
    return MakeDrive(KESTREL_MAKE_DRIVE, folder, options);
}
#endif

}  // namespace TestSupport
