#include "spanframes.h"

#include "gstrefs.h"
#include "samplestreamtime.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>

namespace {

constexpr GstClockTime kPollNs = 100 * GST_MSECOND;
constexpr GstClockTime kPrerollNs = 20 * GST_SECOND;

// The picture's size as decoded, before videoscale; the frame's own when the caps are not known.
QSize decodedSize(GstPad* scaleInput, const GstVideoInfo& frame)
{
    GstVideoInfo decoded;
    if (scaleInput) {
        if (GstCaps* caps = gst_pad_get_current_caps(scaleInput)) {
            const bool known = gst_video_info_from_caps(&decoded, caps);
            gst_caps_unref(caps);
            if (known && decoded.width > 0 && decoded.height > 0)
                return QSize(decoded.width, decoded.height);
        }
    }
    return QSize(frame.width, frame.height);
}

}  // namespace

//   filesrc ! decodebin ! videoscale ! height<=max ! videoconvert ! RGB ! appsink
// (other streams left unlinked). The height range lets videoscale pass smaller pictures through
// and fit taller ones to the range's top keeping their shape.
struct SpanFrames::Pipeline {
    GstPipelineRef pipeline;
    GstElement* sink = nullptr;  // owned by pipeline
    GstRef<GstPad> scaleInput;   // where the decoded picture's size is told
    bool ended = false;
};

SpanFrames::SpanFrames(const std::string& recording, double from, double to, std::function<bool()> cancelled,
                       int maxHeight)
    : m_cancelled(std::move(cancelled)), m_from(from), m_to(to)
{
    if (!(to > from)) {
        m_error = "The span to scan is empty.";
        return;
    }
    if (!gst_is_initialized()) {
        GError* gerror = nullptr;
        if (!gst_init_check(nullptr, nullptr, &gerror)) {
            g_clear_error(&gerror);
            m_error = "GStreamer could not be started.";
            return;
        }
    }
    GError* gerror = nullptr;
    const std::string fit = maxHeight > 0
        ? "video/x-raw,height=[1," + std::to_string(maxHeight) + "],pixel-aspect-ratio=1/1"
        : std::string("video/x-raw");
    const std::string description = "filesrc name=file ! decodebin ! videoscale name=scale ! " + fit
        + " ! videoconvert ! video/x-raw,format=RGB ! appsink name=sink sync=false max-buffers=4";
    GstElement* launched = gst_parse_launch(description.c_str(), &gerror);
    if (!launched || gerror) {
        m_error = std::string("The decoder could not be set up: ") + (gerror ? gerror->message : "unknown error") + ".";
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
    GstRef<GstElement> scale(gst_bin_get_by_name(GST_BIN(launched), "scale"));
    pipeline->scaleInput.reset(gst_element_get_static_pad(scale.get(), "sink"));
    if (gst_element_set_state(launched, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(launched, nullptr, nullptr, kPrerollNs) != GST_STATE_CHANGE_SUCCESS) {
        m_error = "The recording's picture could not be decoded.";
        return;
    }
    const auto start = GstClockTime(std::max(0.0, from - 1.0) * GST_SECOND);
    if (!gst_element_seek(launched, 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, gint64(start),
                          GST_SEEK_TYPE_SET, gint64(GstClockTime((to + 1.0) * GST_SECOND)))) {
        m_error = "The recording could not be positioned at the start of the span.";
        return;
    }
    gst_element_get_state(launched, nullptr, nullptr, kPrerollNs);
    gst_element_set_state(launched, GST_STATE_PLAYING);
    m_pipeline = std::move(pipeline);
}

SpanFrames::~SpanFrames()
{
    if (m_pipeline && m_pipeline->pipeline)
        gst_element_set_state(m_pipeline->pipeline.get(), GST_STATE_NULL);
}

bool SpanFrames::Next(QImage* frame, double* seconds, double* streamSeconds)
{
    if (!m_pipeline || m_pipeline->ended)
        return false;
    GstElement* sink = m_pipeline->sink;
    for (;;) {
        GstSampleRef sample{gst_app_sink_try_pull_sample(GST_APP_SINK(sink), kPollNs)};
        if (!sample) {
            GstRef<GstBus> bus(gst_element_get_bus(m_pipeline->pipeline.get()));
            if (GstMessageRef error{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)}) {
                m_error = "The recording could not be decoded: " + GstErrorText(error.get()) + ".";
                m_pipeline->ended = true;
                return false;
            }
            if (gst_app_sink_is_eos(GST_APP_SINK(sink)) || (m_cancelled && m_cancelled())) {
                m_pipeline->ended = true;
                return false;
            }
            continue;
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample.get());
        GstVideoInfo info;
        const std::optional<double> stream = SampleStreamSeconds(sample.get());
        if (!buffer || !stream || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())))
            continue;
        // The span is on the stream's time line, as the phone copy takes it: behind an edit list
        // (B-frames) the raw time stamp lies the list's delay later, and the blur's boxes would land
        // that many frames late.
        const double at = *stream;
        if (at >= m_to) {
            m_pipeline->ended = true;
            return false;
        }
        // Frames from the key frame up to the span's start are decoded only to reach it.
        if (at < m_from - 1e-6)
            continue;
        GstVideoFrame mapped;
        if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ))
            continue;
        if (m_sourceSize.isEmpty())
            m_sourceSize = decodedSize(m_pipeline->scaleInput.get(), info);
        *frame = QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)), GST_VIDEO_FRAME_WIDTH(&mapped),
                        GST_VIDEO_FRAME_HEIGHT(&mapped), GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0),
                        QImage::Format_RGB888)
                     .copy();
        gst_video_frame_unmap(&mapped);
        *seconds = GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) / double(GST_SECOND) : at;
        if (streamSeconds)
            *streamSeconds = at;
        return true;
    }
}
