#pragma once
// Where the next start of a recording lands and how it stands: the design's
// saved position (thousandths of the duration, at every start), for one start
// a route's place (a slider position) or a moment of the drive (seconds into
// the recording) or its last frame, paused as the recording before it stood,
// and whether a jump inside the drive opened it. The playback session's: its
// seeks that open another recording set it, the start and its start tick use
// it up. UI thread only.
#include <QString>

#include <optional>
#include <utility>

class StartPoint {
public:
    // The start tick's seek.
    struct Restore {
        std::optional<double> seconds;  // where the lead goes; nothing: it stays
        bool onlyWhenShort = false;     // the start landed there already: only a lead still before it moves
        int lastSliderPosition = 0;     // the slider value the display tick takes as set
        int shown = -1;                 // the slider value to show at once, or -1
        bool run = true;                // runs on, or stays paused
    };

    int Saved() const { return m_saved; }
    void SetSaved(int thousandths) { m_saved = thousandths; }

    // The next start lands on a route's sample, at seconds into its
    // recording, or on its last frame.
    void AtSliderPosition(int position)
    {
        m_slider = position;
        m_seconds.reset();
    }
    void AtSeconds(double seconds) { m_seconds = seconds; }
    void AtLastFrame()
    {
        m_seconds.reset();
        m_slider = 0;
        m_lastFrame = true;
    }
    // The next start is a jump inside the drive to path, which starts paused
    // when paused.
    void JumpTo(const QString& path, bool paused)
    {
        m_pausedPath = paused ? path : QString();
        m_jumped = true;
    }
    // The next recording of the drive plays on: nothing of the ended one's carries over.
    void HandedOver()
    {
        m_saved = 0;
        m_slider = 0;
    }

    // A start: whether a jump opened it (used up).
    bool TakeJumped() { return std::exchange(m_jumped, false); }
    // A start of path whose lead opened: whether it stays paused (a jump from
    // a paused recording to path); the landing of the start before is forgotten.
    bool Begin(const QString& path);
    bool LandsAtMoment() const { return m_seconds || m_lastFrame; }
    // The moment to open at: seconds, or nothing for the last frame.
    std::optional<double> Moment() const { return m_lastFrame ? std::nullopt : m_seconds; }
    // The start has landed at seconds of durationSeconds: the moment and
    // the route's place are used up; the start tick only shows it.
    void Landed(double seconds, double durationSeconds);
    // The start tick of a recording of durationSeconds: where it landed,
    // else the route's place, else the saved position; a route's place and
    // the paused start are used up.
    Restore TakeRestore(double durationSeconds);

private:
    int m_saved = 0;
    int m_slider = 0;
    std::optional<double> m_seconds;
    bool m_lastFrame = false;
    bool m_jumped = false;
    QString m_pausedPath;
    bool m_paused = false;
    int m_shown = -1;
    double m_shownSeconds = 0.0;
};
