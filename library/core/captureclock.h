#pragma once
// The channels of one capture on one clock: how many seconds after its row's
// file (the front) each channel began. From the files' movie headers where
// both hold a creation time, else from the times their names give; a channel
// whose start cannot be known starts with the front. Reads the files' headers;
// any thread.
#include "capturepairing.h"

#include <vector>

// Starts further apart than this are a camera's clock gone wrong, not a
// channel that began later.
inline constexpr double kMaxChannelOffsetSeconds = 10.0;

struct ChannelOffset {
    enum class Source { Lead, Container, Name, Unknown };
    double seconds = 0.0;  // the channel's start after the first channel's (negative: before)
    Source source = Source::Unknown;
};

// One offset per channel, in their order; files are full paths. The first
// channel's is 0 (Source::Lead).
std::vector<ChannelOffset> CaptureStartOffsets(const std::vector<CaptureChannel>& channels);
