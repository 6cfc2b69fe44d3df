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
    GstRef<GstPad> scaleInput;   // where the decoded picture's size is told (null for a part)
    bool ended = false;
    // A part's conversion, made for the decoder's format at the first frame.
    struct ConverterFree {
        void operator()(GstVideoConverter* converter) const { gst_video_converter_free(converter); }
    };
    std::unique_ptr<GstVideoConverter, ConverterFree> converter;
    GstVideoInfo convertedFrom{};
    GstVideoInfo convertedTo{};
};

SpanFrames::SpanFrames(const std::string& recording, double from, double to, std::function<bool()> cancelled,
                       int maxHeight)
    : m_cancelled(std::move(cancelled)), m_from(from), m_to(to)
{
    const std::string fit = maxHeight > 0
        ? "video/x-raw,height=[1," + std::to_string(maxHeight) + "],pixel-aspect-ratio=1/1"
        : std::string("video/x-raw");
    open(recording, "videoscale name=scale ! " + fit + " ! videoconvert ! video/x-raw,format=RGB");
}

//   filesrc ! decodebin ! video/x-raw ! appsink
// The decoder's own format reaches the sink; Next() converts the part alone to RGB.
SpanFrames::SpanFrames(const std::string& recording, double from, double to, std::function<bool()> cancelled,
                       QRect part)
    : m_cancelled(std::move(cancelled)), m_from(from), m_to(to), m_partAsked(true), m_part(part)
{
    open(recording, "video/x-raw");
}

void SpanFrames::open(const std::string& recording, const std::string& caps)
{
    if (!(m_to > m_from)) {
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
    const std::string description =
        "filesrc name=file ! decodebin ! " + caps + " ! appsink name=sink sync=false max-buffers=4";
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
    if (GstRef<GstElement> scale{gst_bin_get_by_name(GST_BIN(launched), "scale")})
        pipeline->scaleInput.reset(gst_element_get_static_pad(scale.get(), "sink"));
    if (gst_element_set_state(launched, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(launched, nullptr, nullptr, kPrerollNs) != GST_STATE_CHANGE_SUCCESS) {
        m_error = "The recording's picture could not be decoded.";
        return;
    }
    const auto start = GstClockTime(std::max(0.0, m_from - 1.0) * GST_SECOND);
    if (!gst_element_seek(launched, 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, gint64(start),
                          GST_SEEK_TYPE_SET, gint64(GstClockTime((m_to + 1.0) * GST_SECOND)))) {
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
        if (m_partAsked) {
            if (!convertPart(sample.get(), frame)) {
                m_pipeline->ended = true;
                return false;
            }
            *seconds = GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) / double(GST_SECOND) : at;
            if (streamSeconds)
                *streamSeconds = at;
            return true;
        }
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

bool SpanFrames::convertPart(void* sampleHandle, QImage* frame)
{
    auto* sample = static_cast<GstSample*>(sampleHandle);
    GstVideoInfo in;
    if (!gst_video_info_from_caps(&in, gst_sample_get_caps(sample)))
        return false;
    Pipeline& p = *m_pipeline;
    if (!p.converter || !gst_video_info_is_equal(&in, &p.convertedFrom)) {
        if (p.converter)
            return false;  // a change of picture ends the frames that compare
        m_sourceSize = QSize(GST_VIDEO_INFO_WIDTH(&in), GST_VIDEO_INFO_HEIGHT(&in));
        // Even corners: a chroma sample covers two pixels, and a part cut between them would take
        // its colour from the wrong neighbour.
        QRect even(QPoint(m_part.left() & ~1, m_part.top() & ~1), m_part.bottomRight());
        even.setRight(even.right() | 1);
        even.setBottom(even.bottom() | 1);
        m_part = m_part.isEmpty() ? QRect() : even & QRect(QPoint(0, 0), m_sourceSize);
        if (m_part.isEmpty())
            return false;
        gst_video_info_set_format(&p.convertedTo, GST_VIDEO_FORMAT_RGB, guint(m_part.width()), guint(m_part.height()));
        // Only the format and the size change: the converter asks the rest to match.
        p.convertedTo.fps_n = in.fps_n;
        p.convertedTo.fps_d = in.fps_d;
        p.convertedTo.par_n = in.par_n;
        p.convertedTo.par_d = in.par_d;
        p.convertedTo.interlace_mode = in.interlace_mode;
        GstStructure* config = gst_structure_new(
            "config", GST_VIDEO_CONVERTER_OPT_SRC_X, G_TYPE_INT, m_part.x(), GST_VIDEO_CONVERTER_OPT_SRC_Y, G_TYPE_INT,
            m_part.y(), GST_VIDEO_CONVERTER_OPT_SRC_WIDTH, G_TYPE_INT, m_part.width(),
            GST_VIDEO_CONVERTER_OPT_SRC_HEIGHT, G_TYPE_INT, m_part.height(), nullptr);
        p.converter.reset(gst_video_converter_new(&in, &p.convertedTo, config));  // takes config
        if (!p.converter) {
            m_error = "The recording's picture could not be converted.";
            return false;
        }
        p.convertedFrom = in;
    }
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &in, gst_sample_get_buffer(sample), GST_MAP_READ))
        return false;
    QImage part(m_part.size(), QImage::Format_RGB888);
    // The converter writes straight into the image: both lay rows out on 4-byte strides.
    GstVideoInfo out = p.convertedTo;
    out.stride[0] = int(part.bytesPerLine());
    GstBuffer* target = gst_buffer_new_wrapped_full(GstMemoryFlags(0), part.bits(), gsize(part.sizeInBytes()), 0,
                                                    gsize(part.sizeInBytes()), nullptr, nullptr);
    GstVideoFrame converted;
    const bool mapped = gst_video_frame_map(&converted, &out, target, GST_MAP_WRITE);
    if (mapped) {
        gst_video_converter_frame(p.converter.get(), &source, &converted);
        gst_video_frame_unmap(&converted);
    }
    gst_buffer_unref(target);
    gst_video_frame_unmap(&source);
    if (!mapped)
        return false;
    *frame = std::move(part);
    return true;
}
