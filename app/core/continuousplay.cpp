/*
 * Decides which row continuous play opens next and whether the time left, measured on the wall
 * clock at the playback rate, is within the lead.
 */
#include "continuousplay.h"

#include <cmath>

int ContinuousPlay::NextRow(int currentRow, int rowCount) const
{
    if (!m_on || currentRow < 0 || currentRow + 1 >= rowCount)
        return -1;
    return currentRow + 1;
}

bool ContinuousPlay::ShouldPrepare(int currentRow, int rowCount, double positionSeconds, double durationSeconds,
                                   double rate, double leadSeconds) const
{
    if (NextRow(currentRow, rowCount) < 0)
        return false;
    if (!std::isfinite(durationSeconds) || durationSeconds <= 0.0 || !std::isfinite(positionSeconds))
        return false;
    const double speed = std::isfinite(rate) && rate > 0.0 ? rate : 1.0;
    const double left = durationSeconds - positionSeconds;
    // A rate that is not finite or not positive counts as 1.0; e.g. 5 s left at rate 2.0 is 2.5 s,
    // within the 3 s lead.
    return left / speed <= leadSeconds;
}
