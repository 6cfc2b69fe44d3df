#pragma once
// The sound of what plays: the volume slider's level (0..1000 is −10 dB ..
// 0 dB), mute, and how the speaker and the volume look while the sound is
// off. Turning the volume up or down is also the way back from mute. The
// display tick applies the level to the engines. UI thread only.
#include <QString>

#include <functional>

class CBitmapSlider;
class PlaybackSession;
class QLabel;

class SoundControl {
public:
    // Twenty steps of a key or a wheel notch over the slider's range.
    static constexpr int kStep = 50;

    explicit SoundControl(PlaybackSession& session) : m_session(session) {}

    // The window's parts it works with, once they are built, and where a
    // note ("Sound off" / "Sound on") goes.
    void SetParts(CBitmapSlider* volume, QLabel* speakerOff);
    void SetNoteSink(std::function<void(const QString&)> note) { m_note = std::move(note); }

    void Apply();
    void ToggleMute();
    void Step(int steps);
    bool IsMuted() const { return m_muted; }
    // The speaker's and the volume's look follow whether the sound is off.
    void ShowLook();

private:
    PlaybackSession& m_session;
    CBitmapSlider* m_volume = nullptr;
    QLabel* m_speakerOff = nullptr;
    std::function<void(const QString&)> m_note;
    bool m_muted = false;
};
