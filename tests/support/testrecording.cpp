/*
 * Runs the recording generator with a 300-second limit and reduces the outcome to an empty string
 * or one sentence. A failed run gives the tool's own summary, and a success that left no file at
 * path, or an empty one, also counts as a failure.
 */
#include "testrecording.h"

#include "toolrun.h"

#include <sys/stat.h>

namespace TestSupport {

std::string MakeRecording(const std::string& generator, const std::string& path,
                          const std::vector<std::string>& options)
{
    std::vector<std::string> argv = {generator, "--out", path};
    argv.insert(argv.end(), options.begin(), options.end());
    ToolOptions generous;
    generous.timeoutSeconds = 300;  // a few seconds of video, on a loaded machine
    const ToolRun run = RunTool(argv, generous);
    if (!run.Succeeded())
        return "the recording generator could not make a recording (GStreamer plugins missing?): " + run.Summary();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_size == 0)
        return "the recording generator reported success but left no recording at " + path;
    return {};
}

}  // namespace TestSupport
