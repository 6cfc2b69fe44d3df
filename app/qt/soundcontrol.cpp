#include "soundcontrol.h"

#include "cbitmapslider.h"
#include "playbacksession.h"
#include "playertexts.h"

#include <QLabel>

#include <utility>

namespace {
constexpr long kSilence = -10000;  // hundredths of a decibel
}

void SoundControl::SetParts(CBitmapSlider* volume, QLabel* speakerOff)
{
    m_volume = volume;
    m_speakerOff = speakerOff;
}

void SoundControl::Apply()
{
    m_session.SetAudioVolume(m_muted ? kSilence : m_volume->GetPos() - 1000);
}

void SoundControl::ToggleMute()
{
    m_muted = !m_muted;
    Apply();
    ShowLook();
    if (m_note)
        m_note(PlayerText(m_muted ? kPlayerTextSoundOff : kPlayerTextSoundOn));
}

void SoundControl::Step(int steps)
{
    const bool wasMuted = std::exchange(m_muted, false);
    m_volume->SetPos(m_volume->GetPos() + steps * kStep);
    Apply();
    if (wasMuted) {
        ShowLook();
        if (m_note)
            m_note(PlayerText(kPlayerTextSoundOn));
    }
}

void SoundControl::ShowLook()
{
    // While the sound is off the speaker is crossed out and no bar of the
    // volume is lit; the level stays where it was for the way back.
    m_speakerOff->setVisible(m_muted);
    m_volume->SetChannelBitmaps(163, m_muted ? 163 : 164);
    m_volume->update();
}
