/*
 * Checks ChooseVideoPath, which picks OpenGL or software video output from an override setting,
 * whether a GL context was made, and the renderer name. It also checks VideoPathForcedSoftware.
 * The cases show the rules. Without an override, GL is taken only when there is a context and a
 * named renderer that is not a software rasterizer. A trimmed, case-insensitive "gl" forces GL,
 * but only when a context exists. "software" always forces software. Any other value behaves as if
 * no override were set.
 */
#include "casename.h"
#include "videopath.h"

#include <gtest/gtest.h>

inline void PrintTo(VideoPath path, std::ostream* out)
{
    *out << (path == VideoPath::Gl ? "OpenGL" : "software");
}

namespace {

struct PathCase {
    const char* what;
    const char* override;
    bool contextMade;
    const char* renderer;
    VideoPath expected;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << "what " << testing::PrintToString(c.what)
         << ", override " << testing::PrintToString(c.override)
         << ", context made " << testing::PrintToString(c.contextMade)
         << ", renderer " << testing::PrintToString(c.renderer)
         << ", expected " << testing::PrintToString(c.expected);
}

class VideoPathChoice : public ::testing::TestWithParam<PathCase> {};

// The override and renderer are turned from UTF-8 into QString here, so an empty literal becomes
// an empty string.
TEST_P(VideoPathChoice, TakesTheGpuOnlyWhereItIsRealOrAskedFor)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(ChooseVideoPath(QString::fromUtf8(c.override), c.contextMade, QString::fromUtf8(c.renderer)),
              c.expected)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoPathChoice,
    ::testing::Values(
        PathCase{"hardware renderer", "", true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", VideoPath::Gl},
        PathCase{"Intel hardware", "", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", VideoPath::Gl},
        PathCase{"llvmpipe (Xvfb)", "", true, "llvmpipe (LLVM 15.0.6, 256 bits)", VideoPath::Software},
        PathCase{"softpipe", "", true, "softpipe", VideoPath::Software},
        PathCase{"swrast", "", true, "Software Rasterizer", VideoPath::Software},
        PathCase{"no renderer name", "", true, "", VideoPath::Software},
        PathCase{"no context", "", false, "AMD Radeon RX 6600", VideoPath::Software},
        PathCase{"forced gl on llvmpipe", "gl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", VideoPath::Gl},
        PathCase{"forced gl, case and spaces", " GL ", true, "llvmpipe", VideoPath::Gl},
        PathCase{"forced gl without a context", "gl", false, "", VideoPath::Software},
        PathCase{"forced software on hardware", "software", true, "AMD Radeon RX 6600", VideoPath::Software},
        PathCase{"unknown value is automatic", "vulkan", true, "AMD Radeon RX 6600", VideoPath::Gl},
        PathCase{"unknown value on llvmpipe", "fast", true, "llvmpipe", VideoPath::Software}),
    [](const auto& info) { return TestSupport::CaseName(info.param.what); });

// Only the value "software" is expected to report true, and it is matched after trimming and
// ignoring case, as "Software\n" shows. "gl" and a null string are expected to report false.
TEST(VideoPathChoice, OnlySoftwareSparesTheProbe)
{
    EXPECT_TRUE(VideoPathForcedSoftware(QStringLiteral("software")));
    EXPECT_TRUE(VideoPathForcedSoftware(QStringLiteral("Software\n")));
    EXPECT_FALSE(VideoPathForcedSoftware(QStringLiteral("gl")));
    EXPECT_FALSE(VideoPathForcedSoftware(QString()));
}

} // namespace
