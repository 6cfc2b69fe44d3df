/*
 * Begin forgets the last landing, Landed records where the lead opened, and TakeRestore turns
 * that, the route's place or the saved position into the start tick's seek.
 */
#include "startpoint.h"

#include "positionmath.h"

bool StartPoint::Begin(const QString& path)
{
    m_shown = -1;
    // A set paused path is cleared here either way, so a paused jump holds for one start only; any
    // other path starts running.
    m_paused = !m_pausedPath.isEmpty() && std::exchange(m_pausedPath, QString()) == path;
    return m_paused;
}

void StartPoint::Landed(double seconds, double durationSeconds)
{
    m_shown = SliderPositionFor(seconds, durationSeconds);
    m_shownSeconds = seconds;
    m_lastFrame = false;
    m_seconds.reset();
    m_slider = 0;
}

StartPoint::Restore StartPoint::TakeRestore(double durationSeconds)
{
    Restore restore;
    if (m_shown >= 0) {
        restore.seconds = m_shownSeconds;
        restore.onlyWhenShort = true;
        restore.shown = restore.lastSliderPosition = std::exchange(m_shown, -1);
    } else if (m_slider > 0) {
        restore.shown = restore.lastSliderPosition = std::exchange(m_slider, 0);
        restore.seconds = SecondsForSliderPosition(restore.shown, durationSeconds);
    } else if (m_saved > 0) {
        restore.lastSliderPosition = m_saved;
        restore.seconds = m_saved * durationSeconds / 1000.0;
    }
    restore.run = !std::exchange(m_paused, false);
    return restore;
}
