#include "burnedinmp4.h"

#include "burninoverlay.h"
#include "cameraframes.h"
#include "gstrefs.h"
#include "privacyblur.h"
#include "rawframepainter.h"

#include <QImage>
#include <QPainter>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

// Two pipelines with this thread in between, so every frame passes through QPainter:
//
//   filesrc ! decodebin ─┬─ videoconvert ! I420 ! appsink(video) ──┐
//                        └─ audioconvert ! audioresample ! S16 ! appsink(audio) ─┐
//                                                                  │ draw        │
//   appsrc(video, I420) ! x264enc ! h264parse ! queue ─────────────┐            │
//   appsrc(audio) ! audioconvert ! aac encoder ! aacparse ! queue ─┴ mp4mux ! filesink
//
// Frames stay in the decoder's I420 (videoconvert passes them through): each is copied into a
// buffer of the encoder's pool and only the readouts' panel goes to RGB and back for QPainter
// (RawFramePainter), so the picture costs no colour conversion on its way to x264. Without an
// audio stream the audio appsrc gets silence, so every phone plays the file. The capture's other
// cameras, each decoded by a CameraFrames of its own, are painted around the front's frame
// before the readouts go on; then the whole frame is painted.

namespace {


constexpr int kAudioRate = 48000;
constexpr int kAudioChannels = 2;
constexpr int kAudioBytesPerFrame = 2 * kAudioChannels;  // S16LE interleaved
constexpr int kSilenceFrames = 1024;
constexpr GstClockTime kPollNs = 100 * GST_MSECOND;
constexpr GstClockTime kPrerollNs = 20 * GST_SECOND;
// Raw frames waiting for this thread, and for the encoder: bounded, so a slow encoder holds the
// decoder back instead of filling memory.
constexpr int kDecodedFramesQueued = 4;
constexpr int kEncoderFramesQueued = 8;

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// The first error message on bus, or empty.
std::string BusError(GstElement* pipeline)
{
    GstRef<GstBus> bus(gst_element_get_bus(pipeline));
    if (GstMessageRef message{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)})
        return GstErrorText(message.get());
    return {};
}

void StopPipeline(GstElement* pipeline)
{
    if (pipeline)
        gst_element_set_state(pipeline, GST_STATE_NULL);
}

// The decoding half: decodebin's pads are linked to appsinks as they appear (on a
// streaming thread); the sinks are read once the pipeline has prerolled.
struct Decoder {
    GstRef<GstElement> pipeline;
    std::mutex mutex;
    GstElement* videoSink = nullptr;  // owned by pipeline
    GstElement* audioSink = nullptr;  // owned by pipeline

    ~Decoder() { StopPipeline(pipeline.get()); }

    static void OnPadAdded(GstElement*, GstPad* pad, gpointer data)
    {
        auto* self = static_cast<Decoder*>(data);
        GstCapsRef caps(gst_pad_get_current_caps(pad));
        if (!caps)
            caps.reset(gst_pad_query_caps(pad, nullptr));
        if (!caps || gst_caps_is_empty(caps.get()))
            return;
        const char* name = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
        const bool video = g_str_has_prefix(name, "video/x-raw");
        const bool audio = g_str_has_prefix(name, "audio/x-raw");
        std::lock_guard lock(self->mutex);
        if ((video && self->videoSink) || (audio && self->audioSink) || (!video && !audio))
            return;
        const char* description = video
            ? "videoconvert ! video/x-raw,format=I420 ! appsink name=sink sync=false"
            : "audioconvert ! audioresample ! audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=2"
              " ! appsink name=sink sync=false";
        GError* gerror = nullptr;
        GstElement* branch = gst_parse_bin_from_description(description, TRUE, &gerror);
        if (!branch) {
            g_clear_error(&gerror);
            return;
        }
        GstRef<GstElement> sink(gst_bin_get_by_name(GST_BIN(branch), "sink"));
        if (video)
            g_object_set(sink.get(), "max-buffers", guint(kDecodedFramesQueued), "drop", FALSE, nullptr);
        gst_bin_add(GST_BIN(self->pipeline.get()), branch);
        gst_element_sync_state_with_parent(branch);
        GstRef<GstPad> sinkPad(gst_element_get_static_pad(branch, "sink"));
        if (gst_pad_link(pad, sinkPad.get()) != GST_PAD_LINK_OK)
            return;
        (video ? self->videoSink : self->audioSink) = sink.get();
    }
};

// The encoding half, made once the first frame tells the picture's size and rate.
struct Encoder {
    GstRef<GstElement> pipeline;
    GstElement* videoSrc = nullptr;  // owned by pipeline
    GstElement* audioSrc = nullptr;  // owned by pipeline
    guint64 audioFramesPushed = 0;

    ~Encoder() { StopPipeline(pipeline.get()); }

    // frames: the pictures the encoder takes (I420, even sizes, the measured frame rate).
    bool Start(const GstVideoInfo& frames, const std::string& path, std::string* error)
    {
        const char* aacEncoder = nullptr;
        for (const char* candidate : {"avenc_aac", "voaacenc"}) {
            if (GstRef<GstElementFactory> factory{gst_element_factory_find(candidate)}) {
                aacEncoder = candidate;
                break;
            }
        }
        GstRef<GstElementFactory> x264{gst_element_factory_find("x264enc")};
        if (!x264 || !aacEncoder) {
            SetError(error, !x264 ? "The H.264 encoder is missing (install gstreamer1.0-plugins-ugly)."
                                  : "The AAC encoder is missing (install gstreamer1.0-libav).");
            return false;
        }
        const int keyInterval =
            std::max(1, 2 * GST_VIDEO_INFO_FPS_N(&frames) / std::max(1, GST_VIDEO_INFO_FPS_D(&frames)));
        // x264's "veryfast" preset, as phone copies are commonly made, at constant quality 20.
        char description[1024];
        std::snprintf(description, sizeof description,
                      "appsrc name=video format=time block=true max-bytes=%zu"
                      " ! x264enc speed-preset=veryfast pass=qual quantizer=20 key-int-max=%d"
                      " ! video/x-h264,profile=main ! h264parse"
                      " ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=0 ! mp4mux name=mux faststart=true"
                      " ! filesink name=out"
                      " appsrc name=audio format=time"
                      " ! audioconvert ! %s bitrate=128000 ! aacparse"
                      " ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=0 ! mux.",
                      std::size_t(kEncoderFramesQueued) * GST_VIDEO_INFO_SIZE(&frames), keyInterval, aacEncoder);
        GError* gerror = nullptr;
        pipeline.reset(gst_parse_launch(description, &gerror));
        if (!pipeline || gerror) {
            SetError(error, std::string("The MP4 encoder could not be set up: ") +
                                (gerror ? gerror->message : "unknown error") + ".");
            g_clear_error(&gerror);
            return false;
        }
        GstRef<GstElement> video(gst_bin_get_by_name(GST_BIN(pipeline.get()), "video"));
        GstRef<GstElement> audio(gst_bin_get_by_name(GST_BIN(pipeline.get()), "audio"));
        GstRef<GstElement> out(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
        videoSrc = video.get();
        audioSrc = audio.get();
        g_object_set(out.get(), "location", path.c_str(), nullptr);
        GstCapsRef videoCaps(gst_video_info_to_caps(&frames));
        GstCapsRef audioCaps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                              G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, kAudioRate,
                                              "channels", G_TYPE_INT, kAudioChannels, nullptr));
        g_object_set(videoSrc, "caps", videoCaps.get(), nullptr);
        g_object_set(audioSrc, "caps", audioCaps.get(), nullptr);
        if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            SetError(error, "The MP4 file could not be written: " + path + ".");
            return false;
        }
        return true;
    }

    // Takes buffer's reference.
    bool PushVideo(GstBuffer* buffer, GstClockTime pts, GstClockTime duration)
    {
        GST_BUFFER_PTS(buffer) = pts;
        GST_BUFFER_DURATION(buffer) = duration;
        return gst_app_src_push_buffer(GST_APP_SRC(videoSrc), buffer) == GST_FLOW_OK;
    }

    // Audio frames (S16LE stereo) placed right after the ones already pushed, so the
    // track has no gaps a player could stumble on.
    bool PushAudio(const guint8* data, gsize frames)
    {
        if (frames == 0)
            return true;
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frames * kAudioBytesPerFrame, nullptr);
        if (data)
            gst_buffer_fill(buffer, 0, data, frames * kAudioBytesPerFrame);
        else
            gst_buffer_memset(buffer, 0, 0, frames * kAudioBytesPerFrame);
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(audioFramesPushed, GST_SECOND, kAudioRate);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, kAudioRate);
        audioFramesPushed += frames;
        return gst_app_src_push_buffer(GST_APP_SRC(audioSrc), buffer) == GST_FLOW_OK;
    }

    // Silence up to seconds of the clip.
    bool PadSilenceTo(double seconds)
    {
        const guint64 target = guint64(std::max(0.0, seconds) * kAudioRate);
        while (audioFramesPushed < target) {
            const gsize frames = gsize(std::min<guint64>(kSilenceFrames, target - audioFramesPushed));
            if (!PushAudio(nullptr, frames))
                return false;
        }
        return true;
    }
};

// A frame rate for frames interval seconds apart: a whole number of frames a second when it is
// within 2 % of one (times rounded to the millisecond), else thousandths; 25/1 when unknown.
void MeasuredFrameRate(double interval, int* numerator, int* denominator)
{
    if (!(interval > 1e-4) || interval > 2.0) {
        *numerator = 25;
        *denominator = 1;
        return;
    }
    const double fps = 1.0 / interval;
    if (std::fabs(fps - std::round(fps)) < 0.02 * fps) {
        *numerator = int(std::lround(fps));
        *denominator = 1;
    } else {
        *numerator = int(std::lround(fps * 1000));
        *denominator = 1000;
    }
}

// The pictures the encoder takes: the decoded ones' format and colorimetry, cut to even sizes
// (H.264 in 4:2:0 wants them; an odd last row or column is left out), square pixels, at the
// measured rate.
GstVideoInfo EncoderFrames(const GstVideoInfo& decoded, int fpsN, int fpsD)
{
    GstVideoInfo frames;
    gst_video_info_set_format(&frames, GST_VIDEO_INFO_FORMAT(&decoded), GST_VIDEO_INFO_WIDTH(&decoded) & ~1u,
                              GST_VIDEO_INFO_HEIGHT(&decoded) & ~1u);
    frames.colorimetry = decoded.colorimetry;
    frames.chroma_site = decoded.chroma_site;
    GST_VIDEO_INFO_FPS_N(&frames) = fpsN;
    GST_VIDEO_INFO_FPS_D(&frames) = fpsD;
    GST_VIDEO_INFO_PAR_N(&frames) = 1;
    GST_VIDEO_INFO_PAR_D(&frames) = 1;
    return frames;
}

// Copies the picture of a planar frame into a frame of the same format that may be a row and a
// column smaller, plane by plane, each row as long as the smaller frame's.
void CopyPicture(const GstVideoFrame& from, GstVideoFrame* to)
{
    for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(to); ++plane) {
        const auto* source = static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&from, plane));
        auto* target = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(to, plane));
        const int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&from, plane);
        const int targetStride = GST_VIDEO_FRAME_PLANE_STRIDE(to, plane);
        const int rowBytes = GST_VIDEO_FRAME_COMP_WIDTH(to, plane) * GST_VIDEO_FRAME_COMP_PSTRIDE(to, plane);
        const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(to, plane);
        for (int row = 0; row < rows; ++row)
            std::memcpy(target + gsize(row) * targetStride, source + gsize(row) * sourceStride, gsize(rowBytes));
    }
}

// Blurs boxes on each plane of a planar YUV frame in place.
void BlurPlanes(GstVideoFrame* frame, const std::vector<PrivacyBox>& boxes)
{
    if (boxes.empty())
        return;
    const GstVideoFormatInfo* format = frame->info.finfo;
    for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(frame); ++plane) {
        QImage samples(static_cast<uchar*>(GST_VIDEO_FRAME_PLANE_DATA(frame, plane)),
                       GST_VIDEO_FRAME_COMP_WIDTH(frame, plane), GST_VIDEO_FRAME_COMP_HEIGHT(frame, plane),
                       GST_VIDEO_FRAME_PLANE_STRIDE(frame, plane), QImage::Format_Grayscale8);
        // Subsampling is a shift: 1 for 4:2:0 chroma, so a sample covers 2 pixels each way.
        BlurPrivacyBoxesInPlane(samples, 1 << GST_VIDEO_FORMAT_INFO_W_SUB(format, plane), boxes);
    }
}

// A pool of buffers for frames, so each frame reuses the memory of one the encoder is done with.
GstRef<GstBufferPool> FramePool(const GstVideoInfo& frames)
{
    GstRef<GstBufferPool> pool(gst_video_buffer_pool_new());
    GstCapsRef caps(gst_video_info_to_caps(const_cast<GstVideoInfo*>(&frames)));
    GstStructure* config = gst_buffer_pool_get_config(pool.get());
    gst_buffer_pool_config_set_params(config, caps.get(), guint(GST_VIDEO_INFO_SIZE(&frames)), 2, 0);
    if (!gst_buffer_pool_set_config(pool.get(), config) || !gst_buffer_pool_set_active(pool.get(), TRUE))
        return {};
    return pool;
}

}  // namespace

bool WriteBurnedInMp4(const std::string& source, double from, double to,
                      const std::vector<BurnInSample>& samples, bool miles, const std::string& outPath,
                      const std::function<bool(double)>& progress, std::string* error)
{
    return WriteBurnedInMp4(source, {}, {}, from, to, samples, miles, outPath, progress, error);
}

bool WriteBurnedInMp4(const std::string& source, const std::vector<BurnInCamera>& others, ChannelLayout layout,
                      double from, double to, const std::vector<BurnInSample>& samples, bool miles,
                      const std::string& outPath, const std::function<bool(double)>& progress, std::string* error,
                      const BurnInBlurBoxes& blur)
{
    if (!(to > from) || from < 0) {
        SetError(error, "The span to write is empty.");
        return false;
    }
    if (!gst_is_initialized()) {
        GError* gerror = nullptr;
        if (!gst_init_check(nullptr, nullptr, &gerror)) {
            g_clear_error(&gerror);
            SetError(error, "GStreamer could not be started.");
            return false;
        }
    }
    // Written under a working name and renamed at the end, so a cancel or a failure
    // never leaves a half file under the real one.
    const std::string workingPath = outPath + ".part";
    bool finished = false;
    struct Cleanup {
        const std::string& path;
        const bool& finished;
        ~Cleanup()
        {
            if (!finished)
                std::remove(path.c_str());
        }
    } cleanup{workingPath, finished};
    const auto cancelled = [&](double fraction) { return progress && !progress(std::clamp(fraction, 0.0, 1.0)); };

    Decoder decoder;
    {
        decoder.pipeline.reset(gst_pipeline_new("burn-in-decode"));
        GstElement* file = gst_element_factory_make("filesrc", nullptr);
        GstElement* decode = gst_element_factory_make("decodebin", nullptr);
        if (!file || !decode) {
            SetError(error, "The video decoder is missing (install gstreamer1.0-plugins-base).");
            return false;
        }
        g_object_set(file, "location", source.c_str(), nullptr);
        gst_bin_add_many(GST_BIN(decoder.pipeline.get()), file, decode, nullptr);
        gst_element_link(file, decode);
        g_signal_connect(decode, "pad-added", G_CALLBACK(&Decoder::OnPadAdded), &decoder);
    }
    GstElement* decodePipeline = decoder.pipeline.get();
    if (gst_element_set_state(decodePipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(decodePipeline, nullptr, nullptr, kPrerollNs) != GST_STATE_CHANGE_SUCCESS) {
        const std::string why = BusError(decodePipeline);
        SetError(error, "The recording could not be decoded" + (why.empty() ? std::string() : ": " + why) + ".");
        return false;
    }
    GstElement* videoSink = nullptr;
    GstElement* audioSink = nullptr;
    {
        std::lock_guard lock(decoder.mutex);
        videoSink = decoder.videoSink;
        audioSink = decoder.audioSink;
    }
    if (!videoSink) {
        SetError(error, "The recording has no video to write.");
        return false;
    }
    // The seek aims a second before from, so no frame near the span's start is touched by it:
    // decoders stamp the frame that covers a seek's target with the target's time (a frame from
    // before the span would pass for its first), and demuxers snap key-unit seeks on streams with
    // B-frames to odd times. The frames before from are dropped below, by their own times. The
    // stop lies a second past the span: frames shown before `to` may be decoded after it; the
    // loops below end at `to` itself.
    const auto target = GstClockTime(std::max(0.0, from - 1.0) * GST_SECOND);
    if (!gst_element_seek(decodePipeline, 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET,
                          gint64(target), GST_SEEK_TYPE_SET, gint64(GstClockTime((to + 1.0) * GST_SECOND)))) {
        SetError(error, "The recording could not be positioned at the start of the span.");
        return false;
    }
    gst_element_get_state(decodePipeline, nullptr, nullptr, kPrerollNs);
    gst_element_set_state(decodePipeline, GST_STATE_PLAYING);

    Encoder encoder;
    GstVideoInfo frames;  // what the encoder takes
    gst_video_info_init(&frames);
    GstRef<GstBufferPool> pool;
    std::unique_ptr<RawFramePainter> painter;
    std::unique_ptr<BurnInOverlay> overlay;
    QSize frameSize;
    GstVideoInfo info;
    gst_video_info_init(&info);
    GstClockTime frameDuration = GST_SECOND / 25;
    bool audioOffsetKnown = false;
    // The clip's time 0: the first frame at or after from. Audio is cut to the same moment.
    double start = from;
    double span = to - from;
    double lastFrameEnd = 0.0;
    // Frames go out on the source's frame grid, counted from the first one: the encoder takes
    // its time base from the frame rate, and two frames on one step of it (or out of order)
    // would leave one without a time stamp in the file.
    gint64 lastFrameIndex = -1;

    // Moves the decoded audio that has arrived into the encoder, trimmed to the span;
    // wait lets it block for the rest once the video is done.
    const auto drainAudio = [&](bool wait) -> bool {
        if (!audioSink)
            return true;
        for (;;) {
            // The sound of the span is complete once it reaches the span's end.
            if (wait && encoder.audioFramesPushed >= guint64(span * kAudioRate))
                return true;
            GstSampleRef sample{wait ? gst_app_sink_try_pull_sample(GST_APP_SINK(audioSink), kPollNs)
                                  : gst_app_sink_try_pull_sample(GST_APP_SINK(audioSink), 0)};
            if (!sample) {
                if (!wait || gst_app_sink_is_eos(GST_APP_SINK(audioSink)))
                    return true;
                if (cancelled(0.98) || !BusError(decodePipeline).empty())
                    return false;
                continue;
            }
            GstBuffer* buffer = gst_sample_get_buffer(sample.get());
            GstMapInfo map;
            if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
                continue;
            gsize frames = map.size / kAudioBytesPerFrame;
            const guint8* data = map.data;
            if (GST_BUFFER_PTS_IS_VALID(buffer)) {
                const double at = GST_BUFFER_PTS(buffer) / double(GST_SECOND);
                if (at < start) {
                    const gsize skip = std::min<gsize>(frames, gsize((start - at) * kAudioRate));
                    data += skip * kAudioBytesPerFrame;
                    frames -= skip;
                }
                if (!audioOffsetKnown && frames > 0) {
                    // A stream that starts late in the span starts with silence.
                    audioOffsetKnown = true;
                    encoder.PadSilenceTo(std::max(0.0, at - start));
                }
            }
            const guint64 limit = guint64(span * kAudioRate);
            if (encoder.audioFramesPushed + frames > limit)
                frames = gsize(limit > encoder.audioFramesPushed ? limit - encoder.audioFramesPushed : 0);
            const bool pushed = encoder.PushAudio(data, frames);
            gst_buffer_unmap(buffer, &map);
            if (!pushed)
                return false;
        }
    };

    // The next decoded frame inside the span, or none at its end; *failed is set (with the
    // error) when decoding failed or the caller cancelled.
    bool failed = false;
    const auto takeFrame = [&]() -> GstSampleRef {
        for (;;) {
            GstSampleRef sample{gst_app_sink_try_pull_sample(GST_APP_SINK(videoSink), kPollNs)};
            if (!sample) {
                if (gst_app_sink_is_eos(GST_APP_SINK(videoSink)))
                    return {};
                if (const std::string why = BusError(decodePipeline); !why.empty()) {
                    SetError(error, "The recording could not be decoded: " + why + ".");
                    failed = true;
                    return {};
                }
                if (cancelled(lastFrameEnd / span * 0.98)) {
                    SetError(error, "Cancelled.");
                    failed = true;
                    return {};
                }
                continue;
            }
            GstBuffer* buffer = gst_sample_get_buffer(sample.get());
            if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
                continue;
            const double seconds = GST_BUFFER_PTS(buffer) / double(GST_SECOND);
            if (seconds >= to)
                return {};
            // Frames from the key frame up to the span's start are decoded only to reach it.
            if (seconds < from - 1e-6)
                continue;
            return sample;
        }
    };
    const auto secondsOf = [](const GstSampleRef& sample) {
        return GST_BUFFER_PTS(gst_sample_get_buffer(sample.get())) / double(GST_SECOND);
    };

    // The other cameras, when the layout shows them, and every camera's picture size.
    std::vector<std::unique_ptr<CameraFrames>> cameras;
    std::vector<QSize> pictureSizes;
    const auto compose = [&](const QImage& front, double seconds) {
        QImage picture(frameSize, QImage::Format_RGBX8888);
        picture.fill(Qt::black);
        // Named as the others are, in the copy's one language.
        std::vector<ChannelPicture> pictures{{front, ChannelState::Showing, QStringLiteral("Front"), false}};
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            const CameraFrames::Shown shown = cameras[i]->At(seconds - others[i].offsetSeconds);
            QImage frame = shown.frame ? *shown.frame : QImage();
            if (blur && !frame.isNull())
                BlurPrivacyBoxes(frame, blur(int(i) + 1, shown.seconds));
            pictures.push_back({frame, shown.state, QString::fromStdString(others[i].name), false});
        }
        QPainter painter(&picture);
        PaintChannels(painter, frameSize, pictureSizes, layout, pictures);
        return picture;
    };

    std::deque<GstSampleRef> ahead;
    if (GstSampleRef first = takeFrame()) {
        if (!gst_video_info_from_caps(&info, gst_sample_get_caps(first.get()))) {
            SetError(error, "The recording's picture format is not understood.");
            return false;
        }
        start = secondsOf(first);
        span = to - start;
        ahead.push_back(std::move(first));
        // The frame rate the frames keep, measured over the first ones (whose times may be rounded
        // to the millisecond): a container may name none, or a wrong one (asfdemux says 25 for
        // every stream).
        while (ahead.size() < 3 && !failed) {
            GstSampleRef next = takeFrame();
            if (!next)
                break;
            ahead.push_back(std::move(next));
        }
        int fpsN = GST_VIDEO_INFO_FPS_N(&info);
        int fpsD = GST_VIDEO_INFO_FPS_D(&info);
        if (ahead.size() >= 2) {
            const double interval = (secondsOf(ahead.back()) - start) / double(ahead.size() - 1);
            if (fpsN <= 0 || fpsD <= 0 || std::fabs(interval * fpsN / fpsD - 1.0) > 0.02)
                MeasuredFrameRate(interval, &fpsN, &fpsD);
        } else if (fpsN <= 0 || fpsD <= 0) {
            MeasuredFrameRate(0.0, &fpsN, &fpsD);
        }
        frameDuration = gst_util_uint64_scale(GST_SECOND, fpsD, fpsN);
        frames = EncoderFrames(info, fpsN, fpsD);
        const int width = GST_VIDEO_INFO_WIDTH(&frames);
        const int height = GST_VIDEO_INFO_HEIGHT(&frames);
        if (width < 2 || height < 2) {
            SetError(error, "The recording's picture is too small to write.");
            return false;
        }
        pool = FramePool(frames);
        if (!pool) {
            SetError(error, "The MP4 encoder could not be set up: no memory for its frames.");
            return false;
        }
        if (!encoder.Start(frames, workingPath, error))
            return false;
        frameSize = QSize(width, height);
        overlay = std::make_unique<BurnInOverlay>(frameSize, miles);
        if (layout.mode != ChannelLayoutMode::FrontOnly) {
            pictureSizes.push_back(frameSize);
            for (const BurnInCamera& camera : others) {
                cameras.push_back(std::make_unique<CameraFrames>(camera.recording, start - camera.offsetSeconds,
                                                                 to - camera.offsetSeconds,
                                                                 [&] { return cancelled(lastFrameEnd / span * 0.98); }));
                pictureSizes.push_back(cameras.back()->PictureSize());
            }
        }
        // The readouts' panel alone, or the whole picture where other cameras are laid out.
        painter = cameras.empty()
            ? std::make_unique<RawFramePainter>(frames, overlay->PanelRect())
            : std::make_unique<RawFramePainter>(frames, QRect(QPoint(0, 0), frameSize),
                                                std::max(1u, g_get_num_processors()));
    }
    for (;;) {
        GstSampleRef sample;
        if (!ahead.empty()) {
            sample = std::move(ahead.front());
            ahead.pop_front();
        } else if (!failed) {
            sample = takeFrame();
        }
        if (!sample)
            break;
        const double seconds = secondsOf(sample);
        GstBuffer* buffer = gst_sample_get_buffer(sample.get());
        const gint64 frameIndex = gint64(std::llround((seconds - start) * GST_SECOND / double(frameDuration)));
        if (frameIndex <= lastFrameIndex)
            continue;
        lastFrameIndex = frameIndex;
        GstVideoFrame decoded;
        if (!gst_video_frame_map(&decoded, &info, buffer, GST_MAP_READ))
            continue;
        GstBuffer* frame = nullptr;
        if (gst_buffer_pool_acquire_buffer(pool.get(), &frame, nullptr) != GST_FLOW_OK) {
            gst_video_frame_unmap(&decoded);
            SetError(error, "The MP4 file could not be written: no memory for its frames.");
            return false;
        }
        GstVideoFrame picture;
        if (!gst_video_frame_map(&picture, &frames, frame, GST_MAP_WRITE)) {
            gst_video_frame_unmap(&decoded);
            gst_buffer_unref(frame);
            continue;
        }
        CopyPicture(decoded, &picture);
        gst_video_frame_unmap(&decoded);
        sample.reset();  // the decoder's buffer goes back to it
        if (blur && cameras.empty())
            BlurPlanes(&picture, blur(0, seconds));
        const BurnInSample* shown = BurnInSampleAt(samples, seconds);
        painter->Paint(&picture, [&](QImage& region) {
            if (!cameras.empty()) {
                // The whole front is in RGB here anyway.
                if (blur)
                    BlurPrivacyBoxes(region, blur(0, seconds));
                region = compose(region, seconds);
            }
            overlay->Draw(region, painter->Rect().topLeft(), shown, seconds);
        });
        gst_video_frame_unmap(&picture);

        const GstClockTime pts = GstClockTime(frameIndex) * frameDuration;
        lastFrameEnd = (pts + frameDuration) / double(GST_SECOND);
        const bool soundGoesOn = drainAudio(false) && (audioSink || encoder.PadSilenceTo(std::min(span, lastFrameEnd)));
        if (!soundGoesOn)
            gst_buffer_unref(frame);
        if (!soundGoesOn || !encoder.PushVideo(frame, pts, frameDuration)) {
            const std::string why = BusError(encoder.pipeline.get());
            SetError(error, "The MP4 file could not be written" + (why.empty() ? std::string() : ": " + why) + ".");
            return false;
        }
        if (cancelled(std::min(lastFrameEnd, span) / span * 0.98)) {
            SetError(error, "Cancelled.");
            return false;
        }
        if (const std::string why = BusError(encoder.pipeline.get()); !why.empty()) {
            SetError(error, "The MP4 file could not be written: " + why + ".");
            return false;
        }
    }
    if (failed)
        return false;
    if (!overlay) {
        SetError(error, "The recording has no picture in the span.");
        return false;
    }
    // Frames past the span are no longer taken; dropping them keeps the demuxer from waiting
    // on the full picture queue while the sound up to the span's end still comes.
    g_object_set(videoSink, "drop", TRUE, "max-buffers", 1u, nullptr);
    if (!drainAudio(true)) {
        SetError(error, cancelled(0.98) ? "Cancelled." : "The recording's sound could not be decoded.");
        return false;
    }
    StopPipeline(decodePipeline);
    // A short or missing sound track is filled to the picture's end.
    encoder.PadSilenceTo(std::min(span, lastFrameEnd));
    gst_app_src_end_of_stream(GST_APP_SRC(encoder.videoSrc));
    gst_app_src_end_of_stream(GST_APP_SRC(encoder.audioSrc));

    GstRef<GstBus> bus(gst_element_get_bus(encoder.pipeline.get()));
    for (;;) {
        GstMessageRef message{gst_bus_timed_pop_filtered(bus.get(), kPollNs,
                                                      GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))};
        if (!message) {
            if (cancelled(0.99)) {
                SetError(error, "Cancelled.");
                return false;
            }
            continue;
        }
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            SetError(error, "The MP4 file could not be written: " + GstErrorText(message.get()) + ".");
            return false;
        }
        break;
    }
    StopPipeline(encoder.pipeline.get());
    if (std::rename(workingPath.c_str(), outPath.c_str()) != 0) {
        SetError(error, "The MP4 file could not be written: " + outPath + ".");
        return false;
    }
    finished = true;
    if (progress)
        progress(1.0);
    return true;
}
