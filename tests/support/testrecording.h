#pragma once
// Test recordings made at run time by the project's own generator
// (tools/make-recording). A test built with kestrel_media_qtest (top-level
// CMakeLists.txt) knows the generator as KESTREL_MAKE_RECORDING.
#include <string>
#include <vector>

namespace TestSupport {

// Runs `generator --out path options...` and checks that it left a recording.
// Empty when it did; else one sentence saying why not, for
// KESTREL_QSKIP_OR_FAIL / KESTREL_GTEST_SKIP_OR_FAIL.
std::string MakeRecording(const std::string& generator, const std::string& path,
                          const std::vector<std::string>& options = {});

#ifdef KESTREL_MAKE_RECORDING
inline std::string MakeRecording(const std::string& path, const std::vector<std::string>& options = {})
{
    return MakeRecording(KESTREL_MAKE_RECORDING, path, options);
}
#endif

}  // namespace TestSupport
