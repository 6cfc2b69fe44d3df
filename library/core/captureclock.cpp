/*
 * Works out each channel's start relative to the first channel. It first compares the creation
 * seconds that ContainerCreationSeconds reads from both files, then compares the start times
 * parsed from both names, and otherwise falls back to zero. Each channel is compared only with the
 * first channel, never with its neighbours.
 */
#include "captureclock.h"

#include "containerclock.h"

#include <cmath>
#include <optional>

std::vector<ChannelOffset> CaptureStartOffsets(const std::vector<CaptureChannel>& channels)
{
    std::vector<ChannelOffset> offsets(channels.size());
    if (channels.empty())
        return offsets;
    offsets.front().source = ChannelOffset::Source::Lead;
    const std::optional<qint64> leadCreated = ContainerCreationSeconds(channels.front().file);
    const std::optional<ChannelName> leadName = ParseChannelName(channels.front().file);
    // A difference beyond kMaxChannelOffsetSeconds either way is rejected, so the next source is
    // tried instead. For example, creation times 12 s apart fall through to the names.
    const auto plausible = [](qint64 seconds) { return std::abs(double(seconds)) <= kMaxChannelOffsetSeconds; };
    for (std::size_t i = 1; i < channels.size(); ++i) {
        const std::optional<qint64> created = ContainerCreationSeconds(channels[i].file);
        if (leadCreated && created && plausible(*created - *leadCreated)) {
            offsets[i] = {double(*created - *leadCreated), ChannelOffset::Source::Container};
            continue;
        }
        const std::optional<ChannelName> name = ParseChannelName(channels[i].file);
        if (leadName && name && leadName->startSeconds && name->startSeconds
            && plausible(*name->startSeconds - *leadName->startSeconds)) {
            offsets[i] = {double(*name->startSeconds - *leadName->startSeconds), ChannelOffset::Source::Name};
            continue;
        }
        // Neither source gave a plausible difference, so the channel is placed at the lead's
        // start.
        offsets[i] = {0.0, ChannelOffset::Source::Unknown};
    }
    return offsets;
}
