#include "framegrabber.h"

#include "gstrefs.h"
#include "samplestreamtime.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <mutex>
#include <utility>

// filesrc ! decodebin ─┬─ videoconvert ! videoscale ! appsink (BGRx, prerolls one frame)
//                      └─ fakesink (audio and anything else)

namespace {

// Frames before the moment are not converted: each waits on decodebin's pad until the next one
// tells whether it was the last to start at or before the moment; only that one and the one
// after it go on to the converter. Written by decodebin's streaming thread, the target by the
// caller's before its seek, under the mutex.
struct HoldBack {
    std::mutex mutex;
    double target = -1;         // stream seconds; negative: every frame goes on (the first preroll)
    GstSegment segment{};
    GstBuffer* held = nullptr;  // owned
    GstPad* peer = nullptr;     // the converter's sink pad; borrowed
    ~HoldBack()
    {
        if (held)
            gst_buffer_unref(held);
    }
};

GstPadProbeReturn holdBack(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* hold = static_cast<HoldBack*>(data);
    GstBuffer* release = nullptr;
    {
        std::lock_guard lock(hold->mutex);
        if (info->type & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP && hold->held)
                gst_buffer_unref(std::exchange(hold->held, nullptr));
            return GST_PAD_PROBE_OK;
        }
        if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
                const GstSegment* segment = nullptr;
                gst_event_parse_segment(event, &segment);
                gst_segment_copy_into(segment, &hold->segment);
                return GST_PAD_PROBE_OK;
            }
            if (GST_EVENT_TYPE(event) != GST_EVENT_EOS)
                return GST_PAD_PROBE_OK;
            // The stream ends: the frame held is the last one shown.
            release = std::exchange(hold->held, nullptr);
        } else {
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            guint64 time = 0;
            if (hold->target < 0 || !GST_BUFFER_PTS_IS_VALID(buffer) || hold->segment.format != GST_FORMAT_TIME
                || gst_segment_to_stream_time_full(&hold->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer), &time) <= 0)
                return GST_PAD_PROBE_OK;
            if (double(time) / GST_SECOND <= hold->target + 1e-6) {
                if (hold->held)
                    gst_buffer_unref(hold->held);
                hold->held = gst_buffer_ref(buffer);
                return GST_PAD_PROBE_DROP;
            }
            release = std::exchange(hold->held, nullptr);
        }
    }
    // Past the moment: the frame shown at it goes on first (straight to the converter, so it does
    // not come through this probe again).
    if (release)
        gst_pad_chain(hold->peer, release);
    return GST_PAD_PROBE_OK;
}

struct GrabState {
    GstElement* pipeline = nullptr;  // borrowed
    GstElement* convert = nullptr;   // first element of the video branch; borrowed
    bool linked = false;             // decodebin's streaming thread only
    HoldBack* hold = nullptr;        // borrowed
};

void padAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* grab = static_cast<GrabState*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    GstCapsRef owned(caps);
    const bool video = caps && !gst_caps_is_empty(caps)
        && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
    if (video && !grab->linked) {
        GstRef<GstPad> sink(gst_element_get_static_pad(grab->convert, "sink"));
        grab->hold->peer = sink.get();  // the converter keeps its pad
        gst_pad_add_probe(pad,
                          GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                          | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          holdBack, grab->hold, nullptr);
        grab->linked = gst_pad_link(pad, sink.get()) == GST_PAD_LINK_OK;
        return;
    }
    GstElement* fake = gst_element_factory_make("fakesink", nullptr);
    g_object_set(fake, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(grab->pipeline), fake);
    GstRef<GstPad> sink(gst_element_get_static_pad(fake, "sink"));
    gst_pad_link(pad, sink.get());
    gst_element_sync_state_with_parent(fake);
}

bool waitAsyncDone(GstElement* pipeline, std::string* error)
{
    GstRef<GstBus> bus(gst_element_get_bus(pipeline));
    GstMessageRef message(gst_bus_timed_pop_filtered(
        bus.get(), 30 * GST_SECOND, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
    if (!message) {
        *error = "The video did not decode within 30 seconds.";
        return false;
    }
    if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
        *error = "The video cannot be decoded: " + GstErrorText(message.get()) + ".";
        return false;
    }
    return true;
}

}  // namespace

QImage FrameGrabber::Grab(const std::string& source, double seconds, int maxWidth, std::string* error)
{
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        *error = "GStreamer could not be started.";
        return {};
    }
    // Declared before the pipeline, so it outlives the pipeline's streaming threads.
    HoldBack hold;
    GstPipelineRef pipeline(gst_pipeline_new(nullptr));
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* scale = gst_element_factory_make("videoscale", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!src || !decode || !convert || !scale || !sink) {
        for (GstElement* e : {src, decode, convert, scale, sink})
            if (e)
                gst_object_unref(e);
        *error = "GStreamer's decodebin, videoconvert, videoscale or appsink is missing "
                 "(install gstreamer1.0-plugins-base).";
        return {};
    }
    g_object_set(src, "location", source.c_str(), nullptr);
    GstCapsRef caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "pixel-aspect-ratio",
                                        GST_TYPE_FRACTION, 1, 1, nullptr));
    // A few frames ahead at most: the decoder waits while the frames before the moment are looked at.
    g_object_set(sink, "caps", caps.get(), "sync", FALSE, "max-buffers", 2u, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), src, decode, convert, scale, sink, nullptr);
    gst_element_link(src, decode);
    gst_element_link_many(convert, scale, sink, nullptr);

    GrabState grab;
    grab.pipeline = pipeline.get();
    grab.convert = convert;
    grab.hold = &hold;
    g_signal_connect(decode, "pad-added", G_CALLBACK(padAdded), &grab);

    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    if (!waitAsyncDone(pipeline.get(), error))
        return {};
    if (!grab.linked) {
        *error = "The recording holds no video.";
        return {};
    }
    // The frame shown at `seconds` is the last one that starts at or before it, by its stream
    // time as the player counts it. An accurate seek would leave that to the decoder, which drops
    // a frame ending before the target by a duration it guesses from the frame rate the container
    // names (asfdemux names 25 for every stream) and then gave the frame after it. So: from the
    // key frame at or before the moment, decoded frames are looked at until one starts after it.
    if (seconds > 0) {
        {
            std::lock_guard lock(hold.mutex);
            hold.target = seconds;
        }
        gst_element_seek_simple(pipeline.get(), GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE),
                                gint64(seconds * GST_SECOND));
        if (!waitAsyncDone(pipeline.get(), error))
            return {};
    }
    GstSampleRef sample(gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 10 * GST_SECOND));
    if (!sample) {
        *error = "No frame could be decoded at that moment.";
        return {};
    }
    const auto startsBy = [seconds](GstSample* frame) {
        const std::optional<double> at = SampleStreamSeconds(frame);
        return !at || *at <= seconds + 1e-6;
    };
    if (seconds > 0 && startsBy(sample.get())) {
        gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
        // The preroll's frame comes again first; the stream's end leaves the last frame shown.
        for (;;) {
            GstSampleRef next(gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND));
            if (!next || !startsBy(next.get()))
                break;
            sample = std::move(next);
        }
    }
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))) {
        *error = "The decoded frame has no usable format.";
        return {};
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        *error = "The decoded frame cannot be read.";
        return {};
    }
    const QImage view(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                      GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGB32);
    QImage image = view.copy();  // the buffer goes back to GStreamer below
    gst_buffer_unmap(buffer, &map);
    if (maxWidth > 0 && image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    return image;
}
