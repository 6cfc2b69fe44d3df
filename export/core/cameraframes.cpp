#include "cameraframes.h"

#include "gstrefs.h"
#include "samplestreamtime.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>

namespace {

constexpr GstClockTime kPollNs = 100 * GST_MSECOND;
constexpr GstClockTime kPrerollNs = 20 * GST_SECOND;
// A frame counts as the moment's when it is due within this of it: time stamps rounded to the
// millisecond must not make a camera lag a frame behind the front.
constexpr double kDueSlack = 1e-3;

}  // namespace

struct CameraFrames::Pipeline {
    GstPipelineRef pipeline;
    GstElement* sink = nullptr;  // owned by pipeline
    bool ended = false;
};

CameraFrames::CameraFrames(const std::string& recording, double from, double to, std::function<bool()> cancelled)
    : m_cancelled(std::move(cancelled))
{
    if (!(to > 0) || !(to > from) || !gst_is_initialized())
        return;
    GError* gerror = nullptr;
    // Only the picture is taken; decodebin's other streams stay unlinked.
    GstElement* launched = gst_parse_launch("filesrc name=file ! decodebin ! videoconvert"
                                            " ! video/x-raw,format=RGBx ! appsink name=sink sync=false max-buffers=4",
                                            &gerror);
    if (!launched || gerror) {
        g_clear_error(&gerror);
        if (launched)
            gst_object_unref(launched);
        return;
    }
    auto pipeline = std::make_unique<Pipeline>();
    pipeline->pipeline.reset(launched);
    GstRef<GstElement> file(gst_bin_get_by_name(GST_BIN(launched), "file"));
    GstRef<GstElement> sink(gst_bin_get_by_name(GST_BIN(launched), "sink"));
    g_object_set(file.get(), "location", recording.c_str(), nullptr);
    pipeline->sink = sink.get();
    if (gst_element_set_state(launched, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(launched, nullptr, nullptr, kPrerollNs) != GST_STATE_CHANGE_SUCCESS)
        return;
    // As for the front: a second early, so the frame that covers the span's start comes with its
    // own time; a second past the end, for frames shown before it but decoded after.
    const auto start = GstClockTime(std::max(0.0, from - 1.0) * GST_SECOND);
    if (!gst_element_seek(launched, 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, gint64(start),
                          GST_SEEK_TYPE_SET, gint64(GstClockTime((to + 1.0) * GST_SECOND))))
        return;
    gst_element_get_state(launched, nullptr, nullptr, kPrerollNs);
    gst_element_set_state(launched, GST_STATE_PLAYING);
    m_pipeline = std::move(pipeline);
    if (pullNext())
        m_size = m_next.size();
}

CameraFrames::~CameraFrames() = default;

// The next decoded frame into m_next; false at the end of the camera, on an error, or cancelled.
bool CameraFrames::pullNext()
{
    m_hasNext = false;
    if (!m_pipeline || m_pipeline->ended)
        return false;
    GstElement* sink = m_pipeline->sink;
    for (;;) {
        GstSampleRef sample{gst_app_sink_try_pull_sample(GST_APP_SINK(sink), kPollNs)};
        if (!sample) {
            GstRef<GstBus> bus(gst_element_get_bus(m_pipeline->pipeline.get()));
            GstMessageRef error{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)};
            if (gst_app_sink_is_eos(GST_APP_SINK(sink)) || error || (m_cancelled && m_cancelled())) {
                m_pipeline->ended = true;
                return false;
            }
            continue;
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample.get());
        GstVideoInfo info;
        if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer) || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())))
            continue;
        GstVideoFrame mapped;
        if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ))
            continue;
        m_next = QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)), GST_VIDEO_FRAME_WIDTH(&mapped),
                        GST_VIDEO_FRAME_HEIGHT(&mapped), GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0),
                        QImage::Format_RGBX8888)
                     .copy();
        gst_video_frame_unmap(&mapped);
        m_nextAt = SampleStreamSeconds(sample.get()).value_or(0.0);
        m_hasNext = true;
        return true;
    }
}

CameraFrames::Shown CameraFrames::At(double seconds)
{
    while (m_hasNext && m_nextAt <= seconds + kDueSlack) {
        if (m_hasCurrent && m_nextAt > m_currentAt)
            m_interval = m_nextAt - m_currentAt;
        std::swap(m_current, m_next);
        m_currentAt = m_nextAt;
        m_hasCurrent = true;
        pullNext();
    }
    if (!m_hasCurrent)
        return {};
    const bool ended = !m_hasNext && seconds + kDueSlack >= m_currentAt + m_interval;
    return {&m_current, ended ? ChannelState::Ended : ChannelState::Showing, m_currentAt};
}
