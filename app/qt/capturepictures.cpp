/*
 * Answers what the capture shows by asking CapturePlayer in one of two modes. When the channel
 * group is active, several cameras are composed and laid out; otherwise the lead engine alone
 * supplies the picture. Most methods check the channel group first and fall back to the lead, so
 * callers never touch the engines. HoldStill and ResumeAfterStill pair up: the flag the first
 * returns tells the second whether to restart.
 */
#include "capturepictures.h"

#include "captureplayer.h"
#include "cdxgraph.h"
#include "channeldeck.h"
#include "channelname.h"

bool CapturePictures::GrabFrame(QImage& frame) const
{
    const ChannelGroup& channels = m_capture.Channels();
    if (channels.IsActive()) {
        const QImage composed = channels.Composed();
        // A composed image can be null even while the group is active; the lead's shown image is
        // then used instead.
        if (!composed.isNull()) {
            frame = composed;
            return true;
        }
    }
    // False when there is no lead, or when the lead cannot give an image.
    return m_capture.Lead() && m_capture.Lead()->GetShownImage(frame);
}

std::vector<std::pair<QString, QImage>> CapturePictures::CameraFrames() const
{
    std::vector<std::pair<QString, QImage>> frames;
    const ChannelGroup& channels = m_capture.Channels();
    if (channels.IsActive()) {
        for (const ChannelGroup::NamedFrame& camera : channels.NativeFrames())
            frames.emplace_back(camera.word, camera.frame);
    } else if (QImage frame; m_capture.Lead() && m_capture.Lead()->GetCurrentImage(frame)) {
        // A single camera is always named as the front one. The vector is empty when no image can
        // be had.
        frames.emplace_back(ChannelRoleWord(ChannelRole::Front), frame);
    }
    return frames;
}

bool CapturePictures::HoldStill(bool always)
{
    // Pausing happens only while the capture runs. With one camera and always false, nothing is
    // paused and false is returned, so ResumeAfterStill then does nothing.
    const bool hold = m_capture.IsRunning() && (always || m_capture.Channels().IsActive());
    if (hold)
        m_capture.Channels().PauseAll();
    return hold;
}

void CapturePictures::ResumeAfterStill(bool wasRunning)
{
    if (wasRunning)
        m_capture.Channels().RunInStep();
}

QString CapturePictures::CycleLayout()
{
    return m_capture.Channels().CycleLayout();
}

QString CapturePictures::ToggleMirror()
{
    return m_capture.Channels().ToggleMirror();
}

QSize CapturePictures::VideoSize() const
{
    return m_capture.VideoSize();
}

bool CapturePictures::ShowsSeveralCameras() const
{
    return m_capture.Channels().IsActive();
}

std::optional<CapturePictures::Shown> CapturePictures::ShownLayout() const
{
    const ChannelGroup& channels = m_capture.Channels();
    if (!channels.IsActive())
        return std::nullopt;
    const ChannelLayout layout = channels.Layout();
    const std::vector<CaptureChannel>& cameras = channels.Cameras();
    const std::size_t large = std::size_t(layout.large);
    // The large index is checked against the camera list; an out-of-range index reports the front
    // role.
    return Shown{layout, large < cameras.size() ? cameras[large].role : ChannelRole::Front};
}

void CapturePictures::SetFullScreen(bool on)
{
    m_capture.SetFullScreen(on);
}

QWidget* CapturePictures::FullScreenPicture() const
{
    // The deck of the cameras is preferred; the lead's surface is used only without a deck.
    if (ChannelDeck* deck = m_capture.Channels().Deck())
        return deck;
    return m_capture.Lead() ? m_capture.Lead()->SurfaceWidget() : nullptr;
}

bool CapturePictures::ClickOnPicture(QPointF areaPoint, QSize areaSize)
{
    return m_capture.Channels().ClickAt(areaPoint, areaSize);
}

std::vector<QWidget*> CapturePictures::Surfaces() const
{
    std::vector<QWidget*> surfaces;
    // Engines without a surface are skipped, so the list can be shorter than the engine count.
    for (CDXGraph* engine : m_capture.Engines())
        if (QWidget* surface = engine->SurfaceWidget())
            surfaces.push_back(surface);
    return surfaces;
}

std::optional<CapturePictures::Source> CapturePictures::SourceOn(const QWidget* surface) const
{
    for (CDXGraph* engine : m_capture.Engines()) {
        // A null surface never matches, so it yields nothing.
        if (!surface || engine->SurfaceWidget() != surface)
            continue;
        long width = 0;
        long height = 0;
        Source source;
        if (!engine->GetVideoSize(width, height) || width <= 0 || height <= 0
            || !engine->GetCurrentPosition(source.seconds) || engine->FilePath().isEmpty())
            return std::nullopt;
        source.file = engine->FilePath();
        source.size = QSize(int(width), int(height));
        return source;
    }
    return std::nullopt;
}
