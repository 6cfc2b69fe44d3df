/*
 * Steps the playback rate by doubling or halving it within the slowest and fastest limits, and
 * formats it for the note on the video. A rate that is not finite, or not positive, is first
 * treated as normal speed.
 */
#include "playbackrate.h"

#include "keytable.h"
#include "playertexts.h"

#include <algorithm>
#include <cmath>

namespace {

double usable(double rate)
{
    return std::isfinite(rate) && rate > 0.0 ? rate : kNormalPlaybackRate;
}

double held(double rate)
{
    return std::clamp(rate, kSlowestPlaybackRate, kFastestPlaybackRate);
}

}  // namespace

double FasterPlaybackRate(double rate)
{
    // Example: 4 doubles to 8 and is held to 4; NaN counts as 1 and becomes 2.
    return held(usable(rate) * 2.0);
}

double SlowerPlaybackRate(double rate)
{
    return held(usable(rate) / 2.0);
}

QString PlaybackRateText(double rate)
{
    // The steps are powers of two, so three significant digits show them exactly.
    return QString::number(usable(rate), 'g', 3) + QChar(0x00D7);
}

QString PlaybackRateNote(double rate)
{
    return PlayerText(kPlayerTextSpeed) + QLatin1Char(' ') + PlaybackRateText(rate);
}

// Any command other than faster or slower, kNormalRate included, returns to normal speed.
double PlaybackRateAfter(int command, double rate)
{
    switch (command) {
    case PlayerKeyCommand::kFasterRate: return FasterPlaybackRate(rate);
    case PlayerKeyCommand::kSlowerRate: return SlowerPlaybackRate(rate);
    default: return kNormalPlaybackRate;
    }
}
