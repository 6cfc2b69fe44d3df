#pragma once
// Skips for what a machine may lack, and failures for the same thing in CI.
// CI installs every tool the suite uses (scripts/setup.sh) and runs with
// CI=true; there a missing tool, a missing GStreamer element or a generator
// that cannot make its recording means our own tooling broke, and a skip
// would hide it as a pass.
#include <string>

namespace TestSupport {

// CI=true (or 1) in the environment.
bool InContinuousIntegration();

inline std::string SentenceOf(const std::string& sentence) { return sentence; }
inline std::string SentenceOf(const char* sentence) { return sentence ? sentence : ""; }
// QString, QByteArray.
template <typename Text>
std::string SentenceOf(const Text& sentence)
{
    return sentence.toStdString();
}

}  // namespace TestSupport

// For QtTest functions: skips with the sentence, or fails with it under CI.
#define KESTREL_QSKIP_OR_FAIL(sentence)                                         \
    do {                                                                         \
        const std::string kestrelSentence_ = TestSupport::SentenceOf(sentence); \
        if (TestSupport::InContinuousIntegration())                              \
            QFAIL(kestrelSentence_.c_str());                                     \
        QSKIP(kestrelSentence_.c_str());                                         \
    } while (false)

// For GoogleTest bodies and fixtures: the same.
#define KESTREL_GTEST_SKIP_OR_FAIL(sentence)                                    \
    do {                                                                         \
        const std::string kestrelSentence_ = TestSupport::SentenceOf(sentence); \
        if (TestSupport::InContinuousIntegration())                              \
            GTEST_FAIL() << kestrelSentence_;                                    \
        GTEST_SKIP() << kestrelSentence_;                                        \
    } while (false)
