#include "cdxgraph.h"

#include "filenamecodec.h"
#include "gstrefs.h"
#include "snapshotfile.h"
#include "videofit.h"
#include "videoframe.h"
#include "videopathprobe.h"
#include "videosurface.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <gst/app/gstappsink.h>
#include <gst/audio/streamvolume.h>
#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPlayback, "kestrel.playback")
// Off unless asked for (QT_LOGGING_RULES="kestrel.playback.frames.debug=true"):
// the frame counts of each engine, read by the playback benchmark.
Q_LOGGING_CATEGORY(lcFrames, "kestrel.playback.frames", QtWarningMsg)

namespace {

// Media time is 100-ns units; GStreamer counts nanoseconds.
constexpr gint64 kNanosecondsPerUnit = 100;
constexpr double kUnitsPerSecond = 10'000'000.0;
constexpr GstClockTime kStateQueryTimeout = 10 * GST_MSECOND;
// How long RenderFile waits for the first frame. A local recording prerolls in
// tens of milliseconds; this bound only matters for a file that never does.
constexpr auto kPrerollTimeout = std::chrono::seconds(8);
// How long StepOneFrame waits for a running pipeline to settle in pause.
constexpr GstClockTime kPauseSettleTimeout = 2 * GST_SECOND;
constexpr GstClockTime kConvertTimeout = 2 * GST_SECOND;
constexpr long kSilenceHundredthsDb = -10000;
// How far before the end a seek to the end lands: inside the last frame of
// any recording up to 200 frames a second.
constexpr gint64 kLastFrameUnits = 50'000;
constexpr double kMinRate = 0.25;
constexpr double kMaxRate = 4.0;

// playbin's GstPlayFlags (not in a public header): video, audio, deinterlacing.
// Subtitles, visualisation and the colour-balance element are off, and so is
// playbin's software volume: the volume element it makes is never freed (a
// pair of pads and the element at every engine), so the audio sink brings a
// volume element of its own.
constexpr guint kPlayFlags = 0x1 | 0x2 | 0x200;

// The shared owning wrappers (gstrefs.h) under the names this file uses.
using SampleRef = GstSampleRef;
using CapsRef = GstCapsRef;
struct EventUnref {
    void operator()(GstEvent* event) const { gst_event_unref(event); }
};
using EventRef = std::unique_ptr<GstEvent, EventUnref>;

// Takes ownership of a floating or full reference from a factory.
GstElement* makeElement(const char* factory)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    return element ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr;
}

// Whether the automatic audio sink finds a device that opens. Asked once per
// process: the probe is slow and noisy, and devices rarely come and go while
// the player runs.
bool soundDeviceOpens()
{
    static const bool opens = [] {
        GstElement* probe = makeElement("autoaudiosink");
        if (!probe)
            return false;
        const bool ok = gst_element_set_state(probe, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        // autoaudiosink stands in a fakesink of its own when nothing opens.
        bool fake = false;
        if (ok && GST_IS_BIN(probe)) {
            GstIterator* it = gst_bin_iterate_sinks(GST_BIN(probe));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
                auto* child = GST_ELEMENT(g_value_get_object(&item));
                GstElementFactory* factory = gst_element_get_factory(child);
                if (factory && g_str_equal(GST_OBJECT_NAME(factory), "fakesink"))
                    fake = true;
                g_value_reset(&item);
            }
            g_value_unset(&item);
            gst_iterator_free(it);
        }
        gst_element_set_state(probe, GST_STATE_NULL);
        gst_object_unref(probe);
        return ok && !fake;
    }();
    return opens;
}

// The audio sink for a new pipeline. Without a sound device (a headless
// machine) a clock-synchronised fakesink keeps playback in real time instead.
GstElement* makeAudioSink()
{
    if (soundDeviceOpens())
        if (GstElement* sink = makeElement("autoaudiosink"))
            return sink;
    GstElement* sink = makeElement("fakesink");
    if (sink)
        g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

void ensureGstreamer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        gst_pb_utils_init();
    });
}

// A mapped video frame kept alive as long as a QImage shows its memory.
// The mapping holds its own reference to the buffer; the sample is let go at
// once, so the appsink can reuse its sample object for the next frame (a
// sample still held when the caps change cannot take the new caps).
struct MappedFrame {
    GstVideoFrame frame;
};

void releaseMappedFrame(void* info)
{
    auto* mapped = static_cast<MappedFrame*>(info);
    gst_video_frame_unmap(&mapped->frame);
    delete mapped;
}

// Wraps a BGRx sample as an RGB32 image without copying; null on a bad sample.
QImage imageFromSample(SampleRef sample)
{
    GstCaps* caps = gst_sample_get_caps(sample.get());
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return {};
    if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx)
        return {};
    auto* mapped = new MappedFrame{};
    if (!gst_video_frame_map(&mapped->frame, &info, buffer, GST_MAP_READ)) {
        delete mapped;
        return {};
    }
    const auto* data = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0);
    // BGRx in memory is 0xxxRRGGBB in a little-endian word: Qt's RGB32.
    return QImage(data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info), stride, QImage::Format_RGB32,
                  releaseMappedFrame, mapped);
}

// An I420 sample as a frame for the GL path, its planes mapped without copying.
VideoFrame yuvFrameFromSample(SampleRef sample)
{
    GstCaps* caps = gst_sample_get_caps(sample.get());
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return {};
    auto* raw = new MappedFrame{};
    if (!gst_video_frame_map(&raw->frame, &info, buffer, GST_MAP_READ)) {
        delete raw;
        return {};
    }
    const std::shared_ptr<MappedFrame> mapped(raw, [](MappedFrame* m) { releaseMappedFrame(m); });
    const uchar* planes[3];
    int strides[3];
    for (int i = 0; i < 3; ++i) {
        planes[i] = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, i));
        strides[i] = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, i);
    }
    VideoFrame::Colour colour;
    gdouble kr = 0;
    gdouble kb = 0;
    if (gst_video_color_matrix_get_Kr_Kb(GST_VIDEO_INFO_COLORIMETRY(&info).matrix, &kr, &kb)) {
        colour.kr = float(kr);
        colour.kb = float(kb);
    }
    colour.fullRange = GST_VIDEO_INFO_COLORIMETRY(&info).range == GST_VIDEO_COLOR_RANGE_0_255;
    return VideoFrame::fromI420(QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)), planes, strides,
                                colour, mapped);
}

// How long a sample's frame lasts: its own duration, else one frame of the
// stream's rate; 0 when neither is known. A decoder clips the first frame
// after an accurate seek, so its own duration may be shorter than a frame:
// `nominal` asks for the stream's frame length first.
GstClockTime frameDurationOf(GstSample* sample, bool nominal = false)
{
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    const GstClockTime own = buffer ? GST_BUFFER_DURATION(buffer) : GST_CLOCK_TIME_NONE;
    if (!nominal && GST_CLOCK_TIME_IS_VALID(own))
        return own;
    GstVideoInfo info;
    GstCaps* caps = sample ? gst_sample_get_caps(sample) : nullptr;
    if (caps && gst_video_info_from_caps(&info, caps) && GST_VIDEO_INFO_FPS_N(&info) > 0)
        return gst_util_uint64_scale_int(GST_SECOND, GST_VIDEO_INFO_FPS_D(&info), GST_VIDEO_INFO_FPS_N(&info));
    return GST_CLOCK_TIME_IS_VALID(own) ? own : 0;
}

// Stream time of a sample's frame; GST_CLOCK_TIME_NONE when unknown.
GstClockTime streamStartOf(GstSample* sample)
{
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    const GstSegment* segment = sample ? gst_sample_get_segment(sample) : nullptr;
    if (!buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer) || segment->format != GST_FORMAT_TIME)
        return GST_CLOCK_TIME_NONE;
    return gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
}

struct RequiredElement {
    const char* factory;
    const char* package;
};

constexpr RequiredElement kRequiredElements[] = {
    {"playbin", "gstreamer1.0-plugins-base"},
    {"appsink", "gstreamer1.0-plugins-base"},
    {"videoconvert", "gstreamer1.0-plugins-base"},
    {"videoconvertscale", "gstreamer1.0-plugins-base"},
    {"audioconvert", "gstreamer1.0-plugins-base"},
    {"asfdemux", "gstreamer1.0-plugins-ugly"},
    {"avdec_wmv2", "gstreamer1.0-libav"},
    {"avdec_wmav2", "gstreamer1.0-libav"},
};

} // namespace

// The engine's private side. Threads: the UI thread calls every CDXGraph
// operation; GStreamer's streaming threads run onBusMessage (the bus sync
// handler) and the appsink callbacks. Those touch only the members marked
// "shared" below, under `mutex` or as atomics.
struct CDXGraph::Impl {
    // Owned references, UI thread. The pipeline holds its own references to
    // the sinks as well; ours keep them valid until ReleaseAll.
    GstRef<GstElement> playbin;
    GstRef<GstElement> videoSink;   // the appsink inside videoBin
    GstRef<GstElement> videoBin;    // playbin's video sink: scaler ! sizeFilter ! videoSink
    GstRef<GstElement> sizeFilter;
    GstRef<GstElement> volume;      // in the audio sink's bin, before the device's sink
    GstRef<GstPad> nativePad;       // the scaler's input: decoded frames at their own size
    QSize pictureSize;              // what sizeFilter asks for now; empty: the native size
    GstRef<GstBus> bus;
    // Receiver of queued frame deliveries on the UI thread; deleting it drops
    // deliveries still in the queue, so it outlives the streaming threads.
    std::unique_ptr<QObject> relay;
    QPointer<VideoSurface> surface;
    // The surface of the engine this one follows on in a drive: drawn into
    // from this engine's first played frame on, while the other still owns
    // it (ShareSurfaceOf). The two engines point at each other meanwhile.
    QPointer<VideoSurface> borrowed;
    Impl* predecessor = nullptr;  // the owner of `borrowed`
    Impl* successor = nullptr;    // the engine drawing into our surface next
    // Our successor has drawn its first frame: a late frame of ours must not
    // cover it.
    bool handedOn = false;
    std::function<void()> endNotifier;  // UI thread
    QString fileName;                   // the file rendered, for the frame counts' report
    QString filePath;                   // the same, absolute
    VideoFrame lastFrame;
    // Software: frames come converted and scaled to the picture's size. Gl:
    // I420 at native size, for the GPU to convert and scale. Set by Create.
    VideoPath path = VideoPath::Software;
    // Frames that reached the UI thread, and those the surface drew, this file.
    quint64 framesDelivered = 0;
    quint64 framesShownBefore = 0;
    // Duration in media units, read once after preroll so that every reader,
    // and the position at the end, see one and the same number. -1: unknown.
    gint64 durationUnits = -1;
    // Playback rate asked for, and whether the pipeline's segment carries it (a
    // new preroll or a stop starts a segment at rate 1).
    double rate = 1.0;
    bool rateApplied = true;
    // Files rendered from now on get a sound chain (SetAudioEnabled).
    bool audioEnabled = true;
    bool mirrored = false;
    // OpenFile has begun a preroll that FinishOpening has not seen end.
    bool opening = false;
    // The pipeline paused without a preroll to wait for.
    bool openedAtOnce = false;

    // Shared. Written by the bus handler, read by the UI thread.
    std::mutex mutex;
    std::condition_variable changed;
    bool prerolled = false;       // guarded by mutex: the pipeline finished a state change
    bool failed = false;          // guarded by mutex: an error was posted
    std::atomic<bool> atEnd{false};        // end of stream reached (or error after preroll)
    std::atomic<bool> seekPending{false};  // a seek has not settled yet
    bool stepPending = false;              // guarded by mutex: a frame step has not landed yet
    std::atomic<gint64> seekTargetUnits{0};

    // Shared. Written by the appsink thread, taken by the UI thread.
    GstSample* pendingSample = nullptr; // guarded by mutex; owned reference
    bool pendingIsPreroll = false;      // guarded by mutex: pendingSample came with a preroll
    bool deliveryQueued = false;        // guarded by mutex
    // Shared. The two newest decoded frames before scaling, written by the
    // streaming thread, read by GetCurrentImage; owned references.
    GstSample* nativeSamples[2] = {nullptr, nullptr}; // guarded by mutex; [0] is the newest
    // Shared. The stream times of the frames that went into the video decoder
    // since the last flushing seek, as the file has them (a decoder clips the
    // first frame after a seek to the seek's target); written by the streaming
    // thread, read by StepBackOneFrame.
    std::deque<GstClockTime> frameTimes; // guarded by mutex; newest at the back
    // Shared. The first decoder or demuxer this file needed and GStreamer
    // lacks, from the bus handler; empty when none.
    MissingPlugin missing; // guarded by mutex
    // Shared, only while the frame counts are asked for: the running times of
    // the first buffer's start and the last one's end that went to the video
    // and the sound sink, written by the streaming threads (the hand-over
    // benchmark turns them into times of the common clock).
    struct Span {
        GstClockTime first = GST_CLOCK_TIME_NONE;
        GstClockTime end = GST_CLOCK_TIME_NONE;
    };
    Span videoSpan; // guarded by mutex
    Span audioSpan; // guarded by mutex

    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer self);
    static GstFlowReturn onNewPreroll(GstAppSink* sink, gpointer self);
    static GstFlowReturn onNewSample(GstAppSink* sink, gpointer self);
    static GstPadProbeReturn onNativeFrame(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn onTimedVideo(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn onTimedAudio(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void noteSpan(Span& span, GstPad* pad, GstBuffer* buffer);
    static GstPadProbeReturn onCodedFrame(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static void onElementSetup(GstElement* playbin, GstElement* element, gpointer self);

    void offerSample(GstSample* sample, bool preroll);
    void takeSample();
    void unlinkSuccession();
    void notifyEnd();
    void keepOwnTime();
    bool queryState(GstState& state) const;
    void resetStreamFlags();
    void knowDuration();
    bool seekTo(gint64 units, SeekMode mode);
    void dropNativeSamples();
    bool nativeVideo(GstVideoInfo& info) const;
    bool waitSettled(GstClockTime timeout);
    bool sendStep();
    SampleRef shownSample() const;
    void fitPictureToSurface();
    void askPictureSize(QSize wanted);
    QSize wantedPictureSize(VideoSurface* target, bool placeOnTarget);
    gint64 positionUnits();
};

GstBusSyncReply CDXGraph::Impl::onBusMessage(GstBus*, GstMessage* message, gpointer self)
{
    auto* d = static_cast<Impl*>(self);
    const bool fromPipeline = GST_MESSAGE_SRC(message) == GST_OBJECT(d->playbin.get());
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        if (fromPipeline) {
            d->seekPending = false;
            std::lock_guard lock(d->mutex);
            d->prerolled = true;
            d->changed.notify_all();
        }
        break;
    case GST_MESSAGE_EOS:
        if (fromPipeline) {
            d->atEnd = true;
            d->notifyEnd();
        }
        break;
    case GST_MESSAGE_STEP_DONE: {
        std::lock_guard lock(d->mutex);
        d->stepPending = false;
        d->changed.notify_all();
        break;
    }
    case GST_MESSAGE_ELEMENT:
        // Without it the picture just stays black: the owner tells the user
        // which package to install. A data track (an action camera's GPMF,
        // "meta/" caps) has no decoder to miss: it is never picture or sound.
        if (gst_is_missing_plugin_message(message)) {
            GCharPtr description(gst_missing_plugin_message_get_description(message));
            GCharPtr detail(gst_missing_plugin_message_get_installer_detail(message));
            const bool dataTrack = detail && std::strstr(detail.get(), "|decoder-meta/") != nullptr;
            std::lock_guard lock(d->mutex);
            if (!dataTrack && d->missing.detail.isEmpty()) {
                d->missing.description = QString::fromUtf8(description ? description.get() : "");
                d->missing.detail = QString::fromUtf8(detail ? detail.get() : "");
            }
        }
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        qCWarning(lcPlayback, "%s: %s (%s)", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
                  error ? error->message : "error", debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        std::lock_guard lock(d->mutex);
        // A recording that breaks off while playing ends there: the position
        // then reads as the duration and the owner's end check finds the end.
        if (d->prerolled) {
            d->atEnd = true;
            d->notifyEnd();
        }
        d->seekPending = false;
        d->failed = true;
        d->changed.notify_all();
        break;
    }
    default:
        break;
    }
    // Nobody pops this bus: everything the engine needs is taken here. A
    // dropped message is ours to release; it holds a reference to its sender,
    // so keeping it would keep the whole pipeline alive after ReleaseAll.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

GstFlowReturn CDXGraph::Impl::onNewPreroll(GstAppSink* sink, gpointer self)
{
    if (GstSample* sample = gst_app_sink_pull_preroll(sink))
        static_cast<Impl*>(self)->offerSample(sample, true);
    return GST_FLOW_OK;
}

GstFlowReturn CDXGraph::Impl::onNewSample(GstAppSink* sink, gpointer self)
{
    if (GstSample* sample = gst_app_sink_pull_sample(sink))
        static_cast<Impl*>(self)->offerSample(sample, false);
    return GST_FLOW_OK;
}

// Streaming thread: keeps a reference to each decoded frame on its way to the
// scaler (no copy), so that the current image can be had at its native size.
GstPadProbeReturn CDXGraph::Impl::onNativeFrame(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    auto* d = static_cast<Impl*>(self);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    CapsRef caps(gst_pad_get_current_caps(pad));
    if (!buffer || !caps)
        return GST_PAD_PROBE_OK;
    GstSample* sample = gst_sample_new(buffer, caps.get(), nullptr, nullptr);
    std::lock_guard lock(d->mutex);
    if (d->nativeSamples[1])
        gst_sample_unref(d->nativeSamples[1]);
    d->nativeSamples[1] = d->nativeSamples[0];
    d->nativeSamples[0] = sample;
    return GST_PAD_PROBE_OK;
}

// Streaming threads, only while the frame counts are asked for.
void CDXGraph::Impl::noteSpan(Span& span, GstPad* pad, GstBuffer* buffer)
{
    EventRef segmentEvent(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0));
    const GstSegment* segment = nullptr;
    if (segmentEvent)
        gst_event_parse_segment(segmentEvent.get(), &segment);
    if (!buffer || !segment || segment->format != GST_FORMAT_TIME || !GST_BUFFER_PTS_IS_VALID(buffer))
        return;
    const GstClockTime start = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    const GstClockTime length = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
    const GstClockTime stop = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer) + length);
    if (!GST_CLOCK_TIME_IS_VALID(start))
        return;
    std::lock_guard lock(mutex);
    if (!GST_CLOCK_TIME_IS_VALID(span.first))
        span.first = start;
    span.end = GST_CLOCK_TIME_IS_VALID(stop) ? stop : start;
}

GstPadProbeReturn CDXGraph::Impl::onTimedVideo(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    auto* d = static_cast<Impl*>(self);
    d->noteSpan(d->videoSpan, pad, GST_PAD_PROBE_INFO_BUFFER(info));
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn CDXGraph::Impl::onTimedAudio(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    auto* d = static_cast<Impl*>(self);
    d->noteSpan(d->audioSpan, pad, GST_PAD_PROBE_INFO_BUFFER(info));
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn CDXGraph::Impl::onCodedFrame(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    auto* d = static_cast<Impl*>(self);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        // A flushing seek: what comes next is decoded from a key frame on,
        // and the frames before it here are of another place.
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP) {
            std::lock_guard lock(d->mutex);
            d->frameTimes.clear();
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    // In stream time, as the frame on screen is measured: a file's own times
    // may start elsewhere (an edit list, a transport stream's clock).
    EventRef segmentEvent(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0));
    const GstSegment* segment = nullptr;
    if (segmentEvent)
        gst_event_parse_segment(segmentEvent.get(), &segment);
    const GstClockTime time = segment && segment->format == GST_FORMAT_TIME
                                  ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
                                  : GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(time))
        return GST_PAD_PROBE_OK;
    constexpr size_t kKeptTimes = 256;
    std::lock_guard lock(d->mutex);
    d->frameTimes.push_back(time);
    if (d->frameTimes.size() > kKeptTimes)
        d->frameTimes.pop_front();
    return GST_PAD_PROBE_OK;
}

// Any thread: playbin made an element. The video decoder's input shows every
// frame's own time, before the decoder clips it.
void CDXGraph::Impl::onElementSetup(GstElement*, GstElement* element, gpointer self)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (!klass || !strstr(klass, "Decoder") || !strstr(klass, "Video"))
        return;
    if (GstRef<GstPad> pad{gst_element_get_static_pad(element, "sink")})
        gst_pad_add_probe(pad.get(), GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          &Impl::onCodedFrame, self, nullptr);
}

void CDXGraph::Impl::dropNativeSamples()
{
    std::lock_guard lock(mutex);
    frameTimes.clear();
    for (GstSample*& sample : nativeSamples) {
        if (sample)
            gst_sample_unref(sample);
        sample = nullptr;
    }
}

// The decoded video's own format, from the scaler's input.
bool CDXGraph::Impl::nativeVideo(GstVideoInfo& info) const
{
    CapsRef caps(nativePad ? gst_pad_get_current_caps(nativePad.get()) : nullptr);
    return caps && gst_video_info_from_caps(&info, caps.get());
}

// UI thread. The size the picture takes on target (its proportions kept),
// where GStreamer scales it in its own thread so that the surface only
// copies; empty without a target or a known video. With placeOnTarget the
// target learns the video's geometry.
QSize CDXGraph::Impl::wantedPictureSize(VideoSurface* target, bool placeOnTarget)
{
    GstVideoInfo info;
    if (!target || !nativeVideo(info))
        return {};
    const QSize native(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    if (placeOnTarget)
        target->setVideoGeometry(native, GST_VIDEO_INFO_PAR_N(&info), GST_VIDEO_INFO_PAR_D(&info));
    return FitVideo(target->size(), native, GST_VIDEO_INFO_PAR_N(&info), GST_VIDEO_INFO_PAR_D(&info)).size();
}

// UI thread. Asks the scaler for the size the picture takes on the surface.
void CDXGraph::Impl::fitPictureToSurface()
{
    if (!sizeFilter)
        return;
    // A borrowed surface keeps its owner's geometry until our first frame.
    QSize wanted = surface ? wantedPictureSize(surface, true) : wantedPictureSize(borrowed, false);
    // An enlarged picture is cut from the frame at its native size, so that
    // it shows the recorded detail rather than the picture's few pixels.
    if (const VideoSurface* shown = surface ? surface.data() : borrowed.data(); shown && shown->view().IsZoomed())
        wanted = {};
    // On the GPU path the frames keep their native size.
    if (path == VideoPath::Gl)
        return;
    if (wanted == pictureSize)
        return;
    askPictureSize(wanted);
}

// UI thread. The size the scaler gives its frames; empty: the native size.
void CDXGraph::Impl::askPictureSize(QSize wanted)
{
    pictureSize = wanted;
    CapsRef caps(wanted.isEmpty()
                     ? gst_caps_from_string("video/x-raw,format=BGRx")
                     : gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                           wanted.width(), "height", G_TYPE_INT, wanted.height(),
                                           "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    g_object_set(sizeFilter.get(), "caps", caps.get(), nullptr);
}

// Streaming thread: keep only the newest frame and make sure one delivery is
// queued to the UI thread; frames arriving before it runs replace each other.
void CDXGraph::Impl::offerSample(GstSample* sample, bool preroll)
{
    {
        std::lock_guard lock(mutex);
        if (pendingSample)
            gst_sample_unref(pendingSample);
        pendingSample = sample;
        pendingIsPreroll = preroll;
        if (deliveryQueued)
            return;
        deliveryQueued = true;
    }
    QMetaObject::invokeMethod(relay.get(), [this] { takeSample(); }, Qt::QueuedConnection);
}

// UI thread.
void CDXGraph::Impl::takeSample()
{
    SampleRef sample;
    bool preroll = false;
    {
        std::lock_guard lock(mutex);
        sample.reset(pendingSample);
        preroll = pendingIsPreroll;
        pendingSample = nullptr;
        deliveryQueued = false;
    }
    if (!sample)
        return;
    const VideoFrame frame =
        path == VideoPath::Gl ? yuvFrameFromSample(std::move(sample)) : VideoFrame(imageFromSample(std::move(sample)));
    if (frame.isNull())
        return;
    lastFrame = frame;
    ++framesDelivered;
    if (surface) {
        // Once the engine that follows on has shown its first frame, a late
        // frame of ours would step the picture back.
        if (!handedOn)
            surface->setFrame(frame);
        return;
    }
    // A borrowed surface shows our frames from the first one played on; a
    // prerolled frame stays ours until then.
    if (!borrowed || preroll)
        return;
    if (predecessor && !predecessor->handedOn) {
        predecessor->handedOn = true;
        wantedPictureSize(borrowed, true);
    }
    borrowed->setFrame(frame);
}

// Any thread: the owner hears of the end on the UI thread.
void CDXGraph::Impl::notifyEnd()
{
    if (relay)
        QMetaObject::invokeMethod(relay.get(), [this] {
            if (endNotifier)
                endNotifier();
        }, Qt::QueuedConnection);
}

// UI thread. Forgets the engines this one follows on from or is followed by.
void CDXGraph::Impl::unlinkSuccession()
{
    if (predecessor) {
        predecessor->successor = nullptr;
        predecessor->handedOn = false;
        predecessor = nullptr;
    }
    if (successor) {
        successor->predecessor = nullptr;
        successor->borrowed = nullptr;
        successor = nullptr;
    }
    borrowed = nullptr;
    handedOn = false;
}

// UI thread. RunInStepWith leaves the pipeline's base time to us (no start
// time); an engine that goes on on its own takes its times over again, as
// from Run: its running time now becomes the start time, so that a later
// pause and run go on from there instead of leaping the pause.
void CDXGraph::Impl::keepOwnTime()
{
    if (!playbin || gst_element_get_start_time(playbin.get()) != GST_CLOCK_TIME_NONE)
        return;
    GstClockTime running = 0;
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(playbin.get(), &state, nullptr, 0);
    GstRef<GstClock> clock(gst_element_get_clock(playbin.get()));
    if (state == GST_STATE_PLAYING && clock) {
        const GstClockTime now = gst_clock_get_time(clock.get());
        const GstClockTime base = gst_element_get_base_time(playbin.get());
        running = now > base ? now - base : 0;
    } else if (SampleRef shown = shownSample()) {
        // Paused: the running time of the frame on screen.
        GstBuffer* buffer = gst_sample_get_buffer(shown.get());
        const GstSegment* segment = gst_sample_get_segment(shown.get());
        if (buffer && segment && GST_BUFFER_PTS_IS_VALID(buffer) && segment->format == GST_FORMAT_TIME) {
            const GstClockTime at = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            if (GST_CLOCK_TIME_IS_VALID(at))
                running = at;
        }
    }
    gst_element_set_start_time(playbin.get(), running);
}

// A change still in progress after the 10 ms wait reports the state it enters,
// as the design's state query does.
bool CDXGraph::Impl::queryState(GstState& state) const
{
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn result = gst_element_get_state(playbin.get(), &current, &pending, kStateQueryTimeout);
    if (result == GST_STATE_CHANGE_FAILURE)
        return false;
    state = (result == GST_STATE_CHANGE_ASYNC && pending != GST_STATE_VOID_PENDING) ? pending : current;
    return true;
}

void CDXGraph::Impl::resetStreamFlags()
{
    std::lock_guard lock(mutex);
    prerolled = false;
    failed = false;
    atEnd = false;
    seekPending = false;
    stepPending = false;
}

void CDXGraph::Impl::knowDuration()
{
    gint64 nanoseconds = 0;
    if (durationUnits < 0 && gst_element_query_duration(playbin.get(), GST_FORMAT_TIME, &nanoseconds)
        && nanoseconds >= 0)
        durationUnits = nanoseconds / kNanosecondsPerUnit;
}

// Every seek carries the rate, so a seek never drops the speed the user chose.
bool CDXGraph::Impl::seekTo(gint64 units, SeekMode mode)
{
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH
                                    | (mode == SeekMode::Accurate ? GST_SEEK_FLAG_ACCURATE : GST_SEEK_FLAG_KEY_UNIT));
    if (!gst_element_seek(playbin.get(), rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, units * kNanosecondsPerUnit,
                          GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE))
        return false;
    rateApplied = true;
    seekTargetUnits = units;
    seekPending = true;
    // A flushing seek ends a step on its way: no done message comes for it.
    std::lock_guard lock(mutex);
    stepPending = false;
    return true;
}

// UI thread. Waits until the pipeline has no change of state in progress (a
// flushing seek or step re-prerolls: its frame is on the sink then).
bool CDXGraph::Impl::waitSettled(GstClockTime timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeout);
    const GstStateChangeReturn result = gst_element_get_state(playbin.get(), nullptr, nullptr, timeout);
    if (result == GST_STATE_CHANGE_ASYNC || result == GST_STATE_CHANGE_FAILURE)
        return false;
    seekPending = false;
    // A frame step lands without a change of state: its done message tells.
    std::unique_lock lock(mutex);
    return changed.wait_until(lock, deadline, [this] { return !stepPending || failed; });
}

// The sample the video sink holds now: the frame on screen.
SampleRef CDXGraph::Impl::shownSample() const
{
    GstSample* raw = nullptr;
    if (videoSink)
        g_object_get(videoSink.get(), "last-sample", &raw, nullptr);
    return SampleRef(raw);
}

// One buffer, at normal rate, flushing the prerolled one: the sink shows the
// next frame and prerolls on it.
bool CDXGraph::Impl::sendStep()
{
    {
        std::lock_guard lock(mutex);
        stepPending = true;
    }
    if (gst_element_send_event(playbin.get(), gst_event_new_step(GST_FORMAT_BUFFERS, 1, 1.0, TRUE, FALSE)))
        return true;
    std::lock_guard lock(mutex);
    stepPending = false;
    return false;
}

// The place shown now, in media units; -1 when it cannot be read.
gint64 CDXGraph::Impl::positionUnits()
{
    if (seekPending) {
        // A seek has settled once the pipeline has no state change in
        // progress; its done message can be missed when a run follows at once.
        if (gst_element_get_state(playbin.get(), nullptr, nullptr, 0) == GST_STATE_CHANGE_ASYNC)
            return seekTargetUnits;
        seekPending = false;
    }
    gint64 nanoseconds = 0;
    if (!gst_element_query_position(playbin.get(), GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0)
        return -1;
    return nanoseconds / kNanosecondsPerUnit;
}

CDXGraph::CDXGraph()
    : d(std::make_unique<Impl>())
{
}

CDXGraph::~CDXGraph()
{
    ReleaseAll();
}

// The pipeline:
//
//   playbin  uri=file:///.../REC.asf
//     uridecodebin: filesrc ! asfdemux ─┬─ avdec_wmv2 ─┐
//                                       └─ avdec_wmav2 ┼─┐
//     playsink:                                        │ │
//       video: deinterlace ! videoBin:
//         videoconvertscale ! capsfilter ! appsink
//           │  bilinear      │ software: BGRx at the size the picture takes on the surface
//           │                │ GL: I420 at native size (passes the scaler untouched)
//           │                │ (max-buffers=1, drop, sync)
//           │                └─ new-preroll / new-sample ─► queued call ─► VideoSurface (UI thread)
//           │                                                    (GL: its GlVideoView converts and scales)
//           └─ probe on its input: the newest decoded frames, at native size (current image)
//       audio: audioconvert ! scaletempo ! audio sink bin:
//         volume ! autoaudiosink  (fakesink sync=true when no sound device opens)
//
//   bus ─► sync handler: ASYNC_DONE, EOS and ERROR latched for the UI thread.
bool CDXGraph::Create()
{
    ensureGstreamer();
    if (d->playbin)
        return false;
    d->playbin.reset(makeElement("playbin"));
    if (!d->playbin)
        return false;
    g_object_set(d->playbin.get(), "flags", kPlayFlags, nullptr);
    g_signal_connect(d->playbin.get(), "element-setup", G_CALLBACK(&Impl::onElementSetup), d.get());

    d->relay = std::make_unique<QObject>();
    d->bus.reset(gst_element_get_bus(d->playbin.get()));
    if (d->bus)
        gst_bus_set_sync_handler(d->bus.get(), &Impl::onBusMessage, d.get(), nullptr);

    d->path = VideoPathProbe::path();
    d->videoSink.reset(makeElement("appsink"));
    d->sizeFilter.reset(makeElement("capsfilter"));
    GstRef<GstElement> scaler(makeElement("videoconvertscale"));
    d->videoBin.reset(makeElement("bin"));
    if (d->videoSink && d->sizeFilter && scaler && d->videoBin) {
        // The decoders give I420, which then passes the scaler untouched on
        // the GPU path.
        CapsRef caps(gst_caps_from_string(d->path == VideoPath::Gl ? "video/x-raw,format=I420" : "video/x-raw,format=BGRx"));
        g_object_set(d->sizeFilter.get(), "caps", caps.get(), nullptr);
        g_object_set(d->videoSink.get(), "max-buffers", 1u, "drop", TRUE, "sync", TRUE, "enable-last-sample", TRUE,
                     "emit-signals", FALSE, nullptr);
        // Proportions come from the size asked for; 8-bit in and out needs no dither.
        g_object_set(scaler.get(), "method", 1 /* bilinear */, "add-borders", FALSE, "dither", 0, nullptr);
        // The half-size chroma is repeated instead of filtered before the
        // bilinear scaling: the scaling smooths it anyway, and the chroma
        // filter took a third of the conversion's time on a 720p recording.
        gst_util_set_object_arg(G_OBJECT(scaler.get()), "chroma-mode", "none");
        GstAppSinkCallbacks callbacks{};
        callbacks.new_preroll = &Impl::onNewPreroll;
        callbacks.new_sample = &Impl::onNewSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(d->videoSink.get()), &callbacks, d.get(), nullptr);
        // The bin takes a reference of its own (ours are not floating): an
        // extra one here would keep the elements, their pool and their
        // converter's threads alive after the pipeline goes.
        gst_bin_add_many(GST_BIN(d->videoBin.get()), scaler.get(), d->sizeFilter.get(), d->videoSink.get(), nullptr);
        gst_element_link_many(scaler.get(), d->sizeFilter.get(), d->videoSink.get(), nullptr);
        d->nativePad.reset(gst_element_get_static_pad(scaler.get(), "sink"));
        gst_element_add_pad(d->videoBin.get(), gst_ghost_pad_new("sink", d->nativePad.get()));
        gst_pad_add_probe(d->nativePad.get(), GST_PAD_PROBE_TYPE_BUFFER, &Impl::onNativeFrame, d.get(), nullptr);
        if (lcFrames().isDebugEnabled())
            gst_pad_add_probe(d->nativePad.get(), GST_PAD_PROBE_TYPE_BUFFER, &Impl::onTimedVideo, d.get(), nullptr);
        g_object_set(d->playbin.get(), "video-sink", d->videoBin.get(), nullptr);
    } else {
        d->videoSink.reset();
    }

    // The audio sink: volume ! the device's sink (or the clocked fakesink).
    GstRef<GstElement> audioSink(makeAudioSink());
    d->volume.reset(makeElement("volume"));
    GstRef<GstElement> audioBin(makeElement("bin"));
    if (audioSink && d->volume && audioBin) {
        gst_bin_add_many(GST_BIN(audioBin.get()), d->volume.get(), audioSink.get(), nullptr);
        gst_element_link(d->volume.get(), audioSink.get());
        GstRef<GstPad> input(gst_element_get_static_pad(d->volume.get(), "sink"));
        if (lcFrames().isDebugEnabled())
            gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, &Impl::onTimedAudio, d.get(), nullptr);
        gst_element_add_pad(audioBin.get(), gst_ghost_pad_new("sink", input.get()));
        g_object_set(d->playbin.get(), "audio-sink", audioBin.get(), nullptr);
    } else {
        d->volume.reset();
    }
    // Keeps the voice's pitch at other speeds; without it a rate still works.
    if (GstRef<GstElement> tempo{makeElement("scaletempo")})
        g_object_set(d->playbin.get(), "audio-filter", tempo.get(), nullptr);

    return d->bus && d->videoSink && d->volume;
}

void CDXGraph::ReleaseAll()
{
    if (d->playbin && lcFrames().isDebugEnabled()) {
        qCDebug(lcFrames, "frames delivered %llu shown %llu", static_cast<unsigned long long>(d->framesDelivered),
                static_cast<unsigned long long>(d->framesShownBefore + (d->surface ? d->surface->framesShown() : 0)));
        // On the clock: the base time plus the running times.
        const auto onClock = [base = gst_element_get_base_time(d->playbin.get())](GstClockTime running) {
            return GST_CLOCK_TIME_IS_VALID(running) ? qint64(base + running) : qint64(-1);
        };
        std::lock_guard lock(d->mutex);
        qCDebug(lcFrames, "clock span of %s: video %lld %lld audio %lld %lld", qPrintable(d->fileName),
                onClock(d->videoSpan.first), onClock(d->videoSpan.end), onClock(d->audioSpan.first),
                onClock(d->audioSpan.end));
        d->videoSpan = {};
        d->audioSpan = {};
    }
    d->framesDelivered = 0;
    d->framesShownBefore = 0;
    d->unlinkSuccession();
    if (d->surface) {
        VideoSurface* surface = d->surface;
        d->surface = nullptr;
        surface->hide();
        surface->setFrame({});
        surface->setParent(nullptr);
        // Later, not now: this may run inside one of the surface's own handlers.
        surface->deleteLater();
    }
    if (d->playbin)
        gst_element_set_state(d->playbin.get(), GST_STATE_NULL); // joins the streaming threads
    if (d->bus) {
        gst_bus_set_sync_handler(d->bus.get(), nullptr, nullptr, nullptr);
        d->bus.reset();
    }
    d->relay.reset();
    {
        std::lock_guard lock(d->mutex);
        if (d->pendingSample)
            gst_sample_unref(d->pendingSample);
        d->pendingSample = nullptr;
        d->deliveryQueued = false;
    }
    d->lastFrame = VideoFrame();
    d->dropNativeSamples();
    d->nativePad.reset();
    d->sizeFilter.reset();
    d->volume.reset();
    d->videoBin.reset();
    d->videoSink.reset();
    d->pictureSize = QSize();
    d->playbin.reset();
    d->durationUnits = -1;
    d->resetStreamFlags();
}

bool CDXGraph::RenderFile(const QString& path)
{
    if (!OpenFile(path))
        return false;
    if (FinishOpening(int(std::chrono::milliseconds(kPrerollTimeout).count())) == Opening::Ready)
        return true;
    // A preroll that never ends: the file does not play.
    gst_element_set_state(d->playbin.get(), GST_STATE_NULL);
    d->resetStreamFlags();
    d->opening = false;
    return false;
}

QString CDXGraph::FilePath() const
{
    return d ? d->filePath : QString();
}

bool CDXGraph::OpenFile(const QString& path)
{
    if (!d->playbin)
        return false;
    // The bytes the file system has (see filenamecodec.h): a name that is no
    // valid UTF-8 opens too. A relative path is made absolute by GStreamer.
    const QByteArray native = EncodeFileName(path);
    struct stat info {};
    if (native.isEmpty() || ::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || ::access(native.constData(), R_OK) != 0)
        return false;
    GCharPtr uri(gst_filename_to_uri(native.constData(), nullptr));
    if (!uri)
        return false;

    gst_element_set_state(d->playbin.get(), GST_STATE_NULL);
    d->durationUnits = -1;
    d->resetStreamFlags();
    // A frame of a file opened before must not turn up in this one.
    {
        std::lock_guard lock(d->mutex);
        if (d->pendingSample)
            gst_sample_unref(d->pendingSample);
        d->pendingSample = nullptr;
    }
    d->lastFrame = VideoFrame();
    d->dropNativeSamples();
    {
        std::lock_guard lock(d->mutex);
        d->missing = MissingPlugin();
    }
    g_object_set(d->playbin.get(), "uri", uri.get(), nullptr);
    d->fileName = QFileInfo(path).fileName();
    d->filePath = QFileInfo(path).absoluteFilePath();
    guint flags = 0;
    g_object_get(d->playbin.get(), "flags", &flags, nullptr);
    constexpr guint kAudioFlag = 0x2;
    flags = d->audioEnabled ? (flags | kAudioFlag) : (flags & ~kAudioFlag);
    g_object_set(d->playbin.get(), "flags", flags, nullptr);

    // Preroll, as the design's graph is complete when the file is rendered:
    // size, duration and the first frame are known when it has finished.
    const GstStateChangeReturn result = gst_element_set_state(d->playbin.get(), GST_STATE_PAUSED);
    if (result == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(d->playbin.get(), GST_STATE_NULL);
        d->resetStreamFlags();
        return false;
    }
    d->opening = true;
    d->openedAtOnce = result != GST_STATE_CHANGE_ASYNC;
    return true;
}

CDXGraph::Opening CDXGraph::FinishOpening(int timeoutMs)
{
    if (!d->playbin)
        return Opening::Failed;
    if (!d->opening)
        return d->durationUnits >= 0 || d->openedAtOnce ? Opening::Ready : Opening::Failed;
    bool ready = d->openedAtOnce;
    if (!ready) {
        std::unique_lock lock(d->mutex);
        d->changed.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                            [this] { return d->prerolled || d->failed; });
        if (!d->prerolled && !d->failed)
            return Opening::Pending;
        ready = d->prerolled && !d->failed;
    }
    d->opening = false;
    if (!ready) {
        gst_element_set_state(d->playbin.get(), GST_STATE_NULL);
        d->resetStreamFlags();
        return Opening::Failed;
    }
    d->knowDuration();
    const QSize asked = d->pictureSize;
    d->fitPictureToSurface();
    d->rateApplied = d->rate == 1.0;
    // A borrowed surface is drawn on first from the preroll: at its own size.
    const bool refit = d->borrowed && d->pictureSize != asked;
    if (!d->rateApplied || refit)
        d->seekTo(0, SeekMode::Accurate);
    return Opening::Ready;
}

bool CDXGraph::SetDisplayWindow(QWidget* target)
{
    if (!d->playbin)
        return false;
    if (d->surface) {
        VideoSurface* old = d->surface;
        d->framesShownBefore += old->framesShown();
        d->surface = nullptr;
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    if (!target)
        return true;
    d->surface = new VideoSurface(target, d->path == VideoPath::Gl); // owned by target from here on
    QObject::connect(d->surface, &VideoSurface::resized, d->relay.get(), [this] { d->fitPictureToSurface(); });
    QObject::connect(d->surface, &VideoSurface::viewChanged, d->relay.get(), [this] { FollowSurfaceView(); });
    d->fitPictureToSurface();
    d->surface->setMirrored(d->mirrored);
    d->surface->setFrame(d->lastFrame);
    d->surface->show();
    return true;
}

bool CDXGraph::IsRunning()
{
    GstState state;
    return d->playbin && d->queryState(state) && state == GST_STATE_PLAYING;
}

bool CDXGraph::IsPaused()
{
    GstState state;
    return d->playbin && d->queryState(state) && state == GST_STATE_PAUSED;
}

bool CDXGraph::IsStopped()
{
    GstState state;
    return d->playbin && d->queryState(state) && state <= GST_STATE_READY;
}

bool CDXGraph::Run()
{
    if (!d->playbin)
        return false;
    if (IsRunning())
        return true;
    if (!d->rateApplied) {
        // After a stop the segment starts again at rate 1: preroll, then seek
        // with the chosen rate before running.
        gst_element_set_state(d->playbin.get(), GST_STATE_PAUSED);
        gst_element_get_state(d->playbin.get(), nullptr, nullptr, kPauseSettleTimeout);
        const gint64 units = d->positionUnits();
        d->seekTo(units < 0 ? 0 : units, SeekMode::Accurate);
    }
    return gst_element_set_state(d->playbin.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool CDXGraph::Pause()
{
    if (!d->playbin)
        return false;
    if (IsPaused())
        return true;
    return gst_element_set_state(d->playbin.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool CDXGraph::Stop()
{
    if (!d->playbin)
        return false;
    if (IsStopped())
        return true;
    // READY keeps the opened file; the next Run plays it again from the start.
    if (gst_element_set_state(d->playbin.get(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
        return false;
    d->resetStreamFlags();
    d->rateApplied = d->rate == 1.0;
    return true;
}

bool CDXGraph::GetCurrentPosition(double& seconds)
{
    if (!d->playbin)
        return false;
    d->knowDuration();
    if (d->atEnd && d->durationUnits >= 0) {
        seconds = double(d->durationUnits) / kUnitsPerSecond;
        return true;
    }
    // Until a seek settles the sinks still report the old place: the target
    // is the position then.
    gint64 units = d->positionUnits();
    if (units < 0)
        return false;
    if (d->durationUnits >= 0 && units > d->durationUnits)
        units = d->durationUnits;
    seconds = double(units) / kUnitsPerSecond;
    return true;
}

bool CDXGraph::GetDuration(double& seconds)
{
    if (!d->playbin)
        return false;
    d->knowDuration();
    if (d->durationUnits < 0)
        return false;
    seconds = double(d->durationUnits) / kUnitsPerSecond;
    return true;
}

bool CDXGraph::SetCurrentPosition(double seconds, SeekMode mode)
{
    if (!d->playbin || !std::isfinite(seconds))
        return false;
    const double scaled = std::trunc(seconds * kUnitsPerSecond);
    const double limit = double(std::numeric_limits<gint64>::max() / kNanosecondsPerUnit);
    gint64 units = scaled >= limit ? gint64(limit) : scaled <= -limit ? -gint64(limit) : gint64(scaled);
    // The engine passes the target on unclamped; here the platform layer keeps
    // it inside the recording, as the design allows.
    if (units < 0)
        units = 0;
    d->knowDuration();
    const bool toEnd = d->durationUnits >= 0 && units >= d->durationUnits;
    // At the end the last frame shows: a seek to the very end finds no frame
    // to show there, and a demuxer may then start over from the first.
    if (toEnd)
        units = std::max<gint64>(0, d->durationUnits - kLastFrameUnits);
    if (!d->seekTo(units, mode))
        return false;
    // A seek to the end is at the end at once, as on the design's platform.
    d->atEnd = toEnd;
    return true;
}

bool CDXGraph::SetPlaybackRate(double rate)
{
    if (!d->playbin || !(rate >= kMinRate && rate <= kMaxRate))
        return false;
    if (rate == d->rate)
        return true;
    d->rate = rate;
    d->rateApplied = false;
    GstState state;
    // Paused or playing on a rendered file: go on from the frame shown at the
    // new speed. Otherwise the next preroll, seek or run takes the rate along.
    if (d->durationUnits < 0 || d->atEnd || !d->queryState(state) || state < GST_STATE_PAUSED)
        return true;
    const gint64 units = d->positionUnits();
    return d->seekTo(units < 0 ? 0 : units, SeekMode::Accurate);
}

double CDXGraph::PlaybackRate() const
{
    return d->rate;
}

bool CDXGraph::SetAudioVolume(long hundredthsDb)
{
    if (!d->playbin || hundredthsDb > 0 || hundredthsDb < kSilenceHundredthsDb)
        return false;
    const double linear = hundredthsDb == kSilenceHundredthsDb
        ? 0.0
        : gst_stream_volume_convert_volume(GST_STREAM_VOLUME_FORMAT_DB, GST_STREAM_VOLUME_FORMAT_LINEAR,
                                           double(hundredthsDb) / 100.0);
    if (!d->volume)
        return false;
    GstStreamVolume* volume = GST_STREAM_VOLUME(d->volume.get());
    // Called on every display tick with the same value: only real changes go on.
    if (gst_stream_volume_get_volume(volume, GST_STREAM_VOLUME_FORMAT_LINEAR) != linear)
        gst_stream_volume_set_volume(volume, GST_STREAM_VOLUME_FORMAT_LINEAR, linear);
    return true;
}

bool CDXGraph::StepOneFrame()
{
    if (!d->playbin)
        return false;
    if (IsRunning()) {
        if (gst_element_set_state(d->playbin.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
            return false;
        gst_element_get_state(d->playbin.get(), nullptr, nullptr, kPauseSettleTimeout);
    }
    if (!IsPaused() || d->atEnd)
        return false;
    // A step sent while a seek still prerolls is lost with that preroll: the
    // seek's frame first, then the one after it.
    if (d->seekPending)
        d->waitSettled(kPauseSettleTimeout);
    d->seekPending = false;
    const GstClockTime before = streamStartOf(d->shownSample().get());
    if (!d->sendStep())
        return false;
    // A decoder times its frames by the stream's declared rate. Where that is
    // below the real one (a header saying 25 for 30 frames a second), a frame
    // outlasts its successor's start, and an exact seek to a frame's time
    // shows the tail of the frame before, clipped to the target: the next
    // frame starts at the same moment. A step moves time on, so it goes one
    // frame further then.
    if (!GST_CLOCK_TIME_IS_VALID(before) || !d->waitSettled(kPauseSettleTimeout) || d->atEnd)
        return true;
    const GstClockTime after = streamStartOf(d->shownSample().get());
    if (GST_CLOCK_TIME_IS_VALID(after) && after <= before)
        return d->sendStep();
    return true;
}

bool CDXGraph::StepBackOneFrame()
{
    if (!d->playbin || !d->videoSink)
        return false;
    // A seek still settling has not yet sent the frames around its target
    // through the decoder: the times known would be those of the place before,
    // and the step would land there. Its frame is waited for; only a seek that
    // does not land in time is stepped from its target.
    gint64 shown = 0;
    gint64 shownDuration = 0;
    if (d->seekPending && !d->waitSettled(kPauseSettleTimeout)) {
        shown = d->seekTargetUnits * kNanosecondsPerUnit;
    } else {
        // Media time of the frame shown, in nanoseconds.
        SampleRef sample = d->shownSample();
        shownDuration = gint64(frameDurationOf(sample.get(), true));
        GstBuffer* buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
        const GstSegment* segment = sample ? gst_sample_get_segment(sample.get()) : nullptr;
        if (!buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer) || segment->format != GST_FORMAT_TIME)
            return false;
        shown = gint64(GST_BUFFER_PTS(buffer)) - gint64(segment->start) + gint64(segment->time);
    }
    // The frame that covers that time starts at the latest frame time at or
    // before it; the target is the middle of the frame before that one.
    gint64 current = -1;
    gint64 previous = -1;
    gint64 spacing = -1;
    {
        std::lock_guard lock(d->mutex);
        for (const GstClockTime time : d->frameTimes) {
            const auto t = gint64(time);
            if (t <= shown && t > current)
                current = t;
        }
        for (const GstClockTime time : d->frameTimes) {
            const auto t = gint64(time);
            if (t < current && t > previous)
                previous = t;
            if (current >= 0 && t > current && (spacing < 0 || t - current < spacing))
                spacing = t - current;
        }
    }
    if (spacing <= 0)
        spacing = shownDuration;
    // A frame time is of the frame on screen only within a frame's length of
    // it: a demuxer may resume a seek at a key frame past the target (frames
    // reordered by the encoder), so the frame shown was decoded from another
    // run than the times known.
    const bool currentKnown = current >= 0 && (spacing <= 0 || shown - current < spacing);
    gint64 target = 0;
    if (currentKnown && previous >= 0)
        target = (previous + current) / 2;
    else if (currentKnown && spacing > 0)
        target = current - spacing / 2; // the frame before was not decoded since the last seek
    else if (shownDuration > 0)
        // A frame's length back from any moment of the frame shown lies in
        // the frame before (frames of one length); a microsecond more keeps
        // rounding of the times from reaching two frames back.
        target = shown - shownDuration + 1000;
    else
        return false;
    if (target < 0 || current == 0)
        target = 0;
    if (!d->seekTo(target / kNanosecondsPerUnit, SeekMode::Accurate))
        return false;
    d->atEnd = false;
    return true;
}

bool CDXGraph::WaitUntilSettled(int timeoutMs)
{
    return d->playbin && d->waitSettled(GstClockTime(std::max(timeoutMs, 0)) * GST_MSECOND);
}

bool CDXGraph::GetShownFrame(double& startSeconds, double& durationSeconds)
{
    if (!d->playbin)
        return false;
    SampleRef sample = d->shownSample();
    const GstClockTime start = streamStartOf(sample.get());
    if (!GST_CLOCK_TIME_IS_VALID(start))
        return false;
    const GstClockTime duration = frameDurationOf(sample.get());
    startSeconds = double(start) / double(GST_SECOND);
    durationSeconds = double(duration) / double(GST_SECOND);
    return true;
}

void CDXGraph::UseCommonClock()
{
    if (!d->playbin)
        return;
    GstRef<GstClock> clock(gst_system_clock_obtain());
    gst_pipeline_use_clock(GST_PIPELINE(d->playbin.get()), clock.get());
}

void CDXGraph::SetAudioEnabled(bool on)
{
    d->audioEnabled = on;
}

bool CDXGraph::RunInStepWith(CDXGraph& lead, double offsetSeconds)
{
    if (!d->playbin || !lead.d->playbin || !std::isfinite(offsetSeconds) || !lead.IsRunning())
        return false;
    // Each pipeline shows a frame when the clock reaches its base time plus the
    // frame's running time (from its segment). The lead's frame of media time
    // s shows at leadBase + leadRunning(s); this engine's frame of time t must
    // show then too, for s = t + offset: its base time follows from one frame
    // of each.
    SampleRef own = d->shownSample();
    SampleRef leading = lead.d->shownSample();
    GstBuffer* ownBuffer = own ? gst_sample_get_buffer(own.get()) : nullptr;
    const GstSegment* ownSegment = own ? gst_sample_get_segment(own.get()) : nullptr;
    const GstSegment* leadSegment = leading ? gst_sample_get_segment(leading.get()) : nullptr;
    if (!ownBuffer || !ownSegment || !leadSegment || !GST_BUFFER_PTS_IS_VALID(ownBuffer)
        || ownSegment->format != GST_FORMAT_TIME || leadSegment->format != GST_FORMAT_TIME)
        return false;
    // Playback segments run forwards from their start: running time = base +
    // (position - start) / rate, and stream time = position - start + time.
    // Kept signed, for a moment before a segment's start.
    const gint64 pts = gint64(GST_BUFFER_PTS(ownBuffer));
    const gint64 ownRunning = gint64(ownSegment->base) + gint64((pts - gint64(ownSegment->start)) / ownSegment->rate);
    const gint64 ownStream = pts - gint64(ownSegment->start) + gint64(ownSegment->time);
    const gint64 leadStream = ownStream + gint64(std::llround(offsetSeconds * double(GST_SECOND)));
    const gint64 leadRunning =
        gint64(leadSegment->base) + gint64((leadStream - gint64(leadSegment->time)) / leadSegment->rate);
    GstRef<GstClock> clock(gst_element_get_clock(lead.d->playbin.get()));
    if (!clock)
        return false;
    const gint64 base = gint64(gst_element_get_base_time(lead.d->playbin.get())) + leadRunning - gint64(ownRunning);
    gst_pipeline_use_clock(GST_PIPELINE(d->playbin.get()), clock.get());
    // This pipeline's base time is ours to set from now on: a resume must
    // not move it to "now".
    gst_element_set_start_time(d->playbin.get(), GST_CLOCK_TIME_NONE);
    gst_element_set_base_time(d->playbin.get(), GstClockTime(std::max<gint64>(base, 0)));
    d->seekPending = false;
    return gst_element_set_state(d->playbin.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void CDXGraph::KeepOwnTime()
{
    d->keepOwnTime();
}

void CDXGraph::SetEndNotifier(std::function<void()> notify)
{
    d->endNotifier = std::move(notify);
}

bool CDXGraph::ShareSurfaceOf(CDXGraph& owner)
{
    if (!d->playbin || &owner == this || !owner.d->surface || d->surface || owner.d->successor)
        return false;
    d->unlinkSuccession();
    d->borrowed = owner.d->surface;
    d->predecessor = owner.d.get();
    owner.d->successor = d.get();
    if (d->opening || d->durationUnits < 0) {
        // Not prerolled yet: at the size the owner's picture takes (a camera
        // keeps its size from file to file), so that the first frame is only
        // copied when it is due. FinishOpening fits it to its own.
        if (d->path == VideoPath::Software && !owner.d->pictureSize.isEmpty())
            d->askPictureSize(owner.d->pictureSize);
        return true;
    }
    // Prerolled already: again, at the size its picture takes there.
    const QSize before = d->pictureSize;
    d->fitPictureToSurface();
    if (d->pictureSize != before && d->path == VideoPath::Software) {
        const GstClockTime shown = streamStartOf(d->shownSample().get());
        if (GST_CLOCK_TIME_IS_VALID(shown))
            d->seekTo(gint64(shown) / kNanosecondsPerUnit, SeekMode::Accurate);
    }
    return true;
}

void CDXGraph::StopSharingSurface()
{
    if (d->predecessor || d->borrowed)
        d->unlinkSuccession();
}

bool CDXGraph::TakeSurfaceOf(CDXGraph& owner)
{
    if (!d->playbin || &owner == this || !owner.d->surface)
        return false;
    VideoSurface* taken = owner.d->surface;
    QObject::disconnect(taken, nullptr, owner.d->relay.get(), nullptr);
    owner.d->framesShownBefore += taken->framesShown();
    owner.d->surface = nullptr;
    owner.d->unlinkSuccession();
    d->unlinkSuccession();
    if (d->surface) {
        VideoSurface* own = d->surface;
        d->surface = nullptr;
        own->hide();
        own->setParent(nullptr);
        own->deleteLater();
    }
    d->framesShownBefore -= std::min(d->framesShownBefore, quint64(taken->framesShown()));
    d->surface = taken;
    d->mirrored = taken->isMirrored();
    QObject::connect(taken, &VideoSurface::resized, d->relay.get(), [this] { d->fitPictureToSurface(); });
    QObject::connect(taken, &VideoSurface::viewChanged, d->relay.get(), [this] { FollowSurfaceView(); });
    d->fitPictureToSurface();
    // Our newest frame: the one on it already, or, paused on our first
    // frame, that frame.
    if (!d->lastFrame.isNull())
        taken->setFrame(d->lastFrame);
    return true;
}

void CDXGraph::SetMirrored(bool on)
{
    d->mirrored = on;
    if (d->surface)
        d->surface->setMirrored(on);
}

bool CDXGraph::IsMirrored() const
{
    return d->mirrored;
}

bool CDXGraph::GetVideoSize(long& width, long& height)
{
    if (!d->playbin)
        return false;
    width = 0;
    height = 0;
    GstVideoInfo info;
    if (d->nativeVideo(info)) {
        width = GST_VIDEO_INFO_WIDTH(&info);
        height = GST_VIDEO_INFO_HEIGHT(&info);
    }
    return true;
}

bool CDXGraph::SetFullScreen(bool on)
{
    if (!d->playbin || !d->surface)
        return false;
    if (on)
        d->surface->enterFullScreen();
    else
        d->surface->leaveFullScreen();
    return true;
}

// UI thread. On the CPU path an enlarged picture needs the frame at its
// native size at once, also while paused (no new frame comes then).
void CDXGraph::FollowSurfaceView()
{
    d->fitPictureToSurface();
    VideoSurface* surface = d->surface;
    if (!surface || d->path == VideoPath::Gl || !surface->view().IsZoomed())
        return;
    long width = 0;
    long height = 0;
    if (!GetVideoSize(width, height) || surface->frame().size() == QSize(int(width), int(height)))
        return;
    if (QImage native; GetCurrentImage(native))
        surface->setFrame(native);
}

bool CDXGraph::GetShownImage(QImage& image)
{
    if (!GetCurrentImage(image))
        return false;
    if (d->surface)
        image = d->surface->shownPart(image);
    return true;
}

bool CDXGraph::GetCurrentImage(QImage& image)
{
    if (!d->playbin || !d->videoSink)
        return false;
    // The frame the video sink holds now, found by its time among the newest
    // decoded ones, which are still at their native size.
    GstSample* raw = nullptr;
    g_object_get(d->videoSink.get(), "last-sample", &raw, nullptr);
    SampleRef shown(raw);
    GstBuffer* shownBuffer = shown ? gst_sample_get_buffer(shown.get()) : nullptr;
    const GstClockTime shownTime = shownBuffer ? GST_BUFFER_PTS(shownBuffer) : GST_CLOCK_TIME_NONE;
    SampleRef sample;
    {
        std::lock_guard lock(d->mutex);
        GstSample* pick = d->nativeSamples[0];
        for (GstSample* candidate : d->nativeSamples)
            if (candidate && GST_BUFFER_PTS(gst_sample_get_buffer(candidate)) == shownTime)
                pick = candidate;
        if (pick)
            sample.reset(gst_sample_ref(pick));
    }
    GstVideoInfo info;
    GstCaps* caps = sample ? gst_sample_get_caps(sample.get()) : nullptr;
    if (!caps || !gst_video_info_from_caps(&info, caps))
        return false;
    if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx) {
        // Same size and pixel aspect: a format conversion only, no scaling.
        CapsRef bgrx(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                         GST_VIDEO_INFO_WIDTH(&info), "height", G_TYPE_INT,
                                         GST_VIDEO_INFO_HEIGHT(&info), "pixel-aspect-ratio", GST_TYPE_FRACTION,
                                         GST_VIDEO_INFO_PAR_N(&info), GST_VIDEO_INFO_PAR_D(&info), nullptr));
        sample.reset(gst_video_convert_sample(sample.get(), bgrx.get(), kConvertTimeout, nullptr));
    }
    QImage frame = sample ? imageFromSample(std::move(sample)) : QImage();
    if (frame.isNull())
        return false;
    image = frame;
    return true;
}

QWidget* CDXGraph::SurfaceWidget() const
{
    return d->surface.data();
}

bool CDXGraph::SaveSnapshot(const QString& path)
{
    // Right after a seek the sink still holds the frame from before it.
    if (d->seekPending)
        d->waitSettled(kPauseSettleTimeout);
    QImage frame;
    if (!GetCurrentImage(frame))
        return false;
    const QByteArray dib = PackBgrxFrameAsDib(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine());
    if (!WriteSnapshotFile(path, dib)) {
        qCWarning(lcPlayback) << "cannot write the snapshot" << path;
        return false;
    }
    return true;
}

CDXGraph::MissingPlugin CDXGraph::MissingDecoder() const
{
    std::lock_guard lock(d->mutex);
    return d->missing;
}

void CDXGraph::PrepareVideoPath()
{
    VideoPathProbe::start();
}

QString CDXGraph::MissingPluginsMessage()
{
    ensureGstreamer();
    QStringList elements;
    QStringList packages;
    for (const RequiredElement& required : kRequiredElements) {
        GstRef<GstElementFactory> factory(gst_element_factory_find(required.factory));
        if (factory)
            continue;
        elements << QString::fromLatin1(required.factory);
        const QString package = QString::fromLatin1(required.package);
        if (!packages.contains(package))
            packages << package;
    }
    if (elements.isEmpty())
        return {};
    return QStringLiteral("Recordings cannot be played: the GStreamer elements %1 are missing. "
                          "Install the Debian package%2 %3.")
        .arg(elements.join(QStringLiteral(", ")), packages.size() > 1 ? QStringLiteral("s") : QString(),
             packages.join(QStringLiteral(" ")));
}
