#include "burnedinmp4.h"

#include "burninoverlay.h"
#include "cameraframes.h"
#include "gstrefs.h"
#include "privacyblur.h"
#include "rawframepainter.h"
#include "samplestreamtime.h"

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
#include <utility>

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
// before the readouts go on, and a share whose picture has another size is fitted into the
// copy's: then the whole frame goes to RGB and back.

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

// The picture of a planar YUV frame in RGBx at its own size, for a share whose picture has another
// size than the copy's (rare: made anew each time).
QImage ToRgb(GstVideoFrame* frame)
{
    QImage picture(GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame), QImage::Format_RGBX8888);
    picture.fill(Qt::black);
    GstVideoInfo out;
    gst_video_info_set_format(&out, GST_VIDEO_FORMAT_RGBx, guint(picture.width()), guint(picture.height()));
    // The converter pairs only infos of one rate and scan.
    GST_VIDEO_INFO_FPS_N(&out) = GST_VIDEO_INFO_FPS_N(&frame->info);
    GST_VIDEO_INFO_FPS_D(&out) = GST_VIDEO_INFO_FPS_D(&frame->info);
    GST_VIDEO_INFO_INTERLACE_MODE(&out) = GST_VIDEO_INFO_INTERLACE_MODE(&frame->info);
    GST_VIDEO_INFO_PLANE_STRIDE(&out, 0) = gint(picture.bytesPerLine());
    GST_VIDEO_INFO_SIZE(&out) = gsize(picture.sizeInBytes());
    GstVideoConverter* converter = gst_video_converter_new(&frame->info, &out, nullptr);
    if (!converter)
        return picture;
    GstBuffer* buffer = gst_buffer_new_wrapped_full(GstMemoryFlags(0), picture.bits(), gsize(picture.sizeInBytes()), 0,
                                                    gsize(picture.sizeInBytes()), nullptr, nullptr);
    GstVideoFrame target;
    if (gst_video_frame_map(&target, &out, buffer, GST_MAP_WRITE)) {
        gst_video_converter_frame(converter, frame, &target);
        gst_video_frame_unmap(&target);
    }
    gst_buffer_unref(buffer);
    gst_video_converter_free(converter);
    return picture;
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
    return WriteBurnedInMp4({BurnInPiece{source, from, to, 0.0, others, layout, blur}}, samples, miles, outPath,
                            progress, error);
}

namespace {

// One piece's decoding: its pipeline, sought a second before its share, and the frames and sound
// it gives inside the share.
class PieceReader {
public:
    PieceReader(const BurnInPiece& piece, std::function<bool()> cancelled) : m_piece(piece), m_cancelled(cancelled) {}

    // Opens, prerolls and seeks; false with one sentence in *error.
    bool Open(std::string* error)
    {
        m_decoder.pipeline.reset(gst_pipeline_new("burn-in-decode"));
        GstElement* file = gst_element_factory_make("filesrc", nullptr);
        GstElement* decode = gst_element_factory_make("decodebin", nullptr);
        if (!file || !decode) {
            SetError(error, "The video decoder is missing (install gstreamer1.0-plugins-base).");
            return false;
        }
        g_object_set(file, "location", m_piece.source.c_str(), nullptr);
        gst_bin_add_many(GST_BIN(m_decoder.pipeline.get()), file, decode, nullptr);
        gst_element_link(file, decode);
        g_signal_connect(decode, "pad-added", G_CALLBACK(&Decoder::OnPadAdded), &m_decoder);
        GstElement* pipeline = m_decoder.pipeline.get();
        if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
            gst_element_get_state(pipeline, nullptr, nullptr, kPrerollNs) != GST_STATE_CHANGE_SUCCESS) {
            const std::string why = BusError(pipeline);
            SetError(error, "The recording could not be decoded" + (why.empty() ? std::string() : ": " + why) + ".");
            return false;
        }
        {
            std::lock_guard lock(m_decoder.mutex);
            m_videoSink = m_decoder.videoSink;
            m_audioSink = m_decoder.audioSink;
        }
        if (!m_videoSink) {
            SetError(error, "The recording has no video to write.");
            return false;
        }
        // The seek aims a second before from, so no frame near the span's start is touched by it:
        // decoders stamp the frame that covers a seek's target with the target's time (a frame from
        // before the span would pass for its first), and demuxers snap key-unit seeks on streams
        // with B-frames to odd times. The frames before from are dropped by their own times. The
        // stop lies a second past the span: frames shown before `to` may be decoded after it; the
        // reading ends at `to` itself.
        const auto target = GstClockTime(std::max(0.0, m_piece.from - 1.0) * GST_SECOND);
        if (!gst_element_seek(pipeline, 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, gint64(target),
                              GST_SEEK_TYPE_SET, gint64(GstClockTime((m_piece.to + 1.0) * GST_SECOND)))) {
            SetError(error, "The recording could not be positioned at the start of the span.");
            return false;
        }
        gst_element_get_state(pipeline, nullptr, nullptr, kPrerollNs);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        return true;
    }

    // The next decoded frame inside the share, or none at its end; *failed is set (with the
    // error) when decoding failed or the caller cancelled.
    GstSampleRef TakeFrame(bool* failed, std::string* error)
    {
        for (;;) {
            GstSampleRef sample{gst_app_sink_try_pull_sample(GST_APP_SINK(m_videoSink), kPollNs)};
            if (!sample) {
                if (gst_app_sink_is_eos(GST_APP_SINK(m_videoSink)))
                    return {};
                if (const std::string why = BusError(m_decoder.pipeline.get()); !why.empty()) {
                    SetError(error, "The recording could not be decoded: " + why + ".");
                    *failed = true;
                    return {};
                }
                if (m_cancelled()) {
                    SetError(error, "Cancelled.");
                    *failed = true;
                    return {};
                }
                continue;
            }
            const std::optional<double> at = SampleStreamSeconds(sample.get());
            if (!at)
                continue;
            const double seconds = *at;
            if (seconds >= m_piece.to)
                return {};
            // Frames from the key frame up to the span's start are decoded only to reach it.
            if (seconds < m_piece.from - 1e-6)
                continue;
            return sample;
        }
    }

    // Moves the decoded sound that has arrived into the encoder, trimmed to the share and placed
    // from outStart seconds of the copy (the share's first frame there) up to outEnd; wait lets
    // it block for the rest once the picture is done.
    bool DrainAudio(Encoder& encoder, double pieceStart, double outStart, double outEnd, bool wait)
    {
        if (!m_audioSink)
            return true;
        const guint64 limit = guint64(std::max(0.0, outEnd) * kAudioRate);
        for (;;) {
            // The sound of the share is complete once it reaches the share's end.
            if (wait && encoder.audioFramesPushed >= limit)
                return true;
            GstSampleRef sample{wait ? gst_app_sink_try_pull_sample(GST_APP_SINK(m_audioSink), kPollNs)
                                     : gst_app_sink_try_pull_sample(GST_APP_SINK(m_audioSink), 0)};
            if (!sample) {
                if (!wait || gst_app_sink_is_eos(GST_APP_SINK(m_audioSink)))
                    return true;
                if (m_cancelled() || !BusError(m_decoder.pipeline.get()).empty())
                    return false;
                continue;
            }
            GstBuffer* buffer = gst_sample_get_buffer(sample.get());
            GstMapInfo map;
            if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
                continue;
            gsize frames = map.size / kAudioBytesPerFrame;
            const guint8* data = map.data;
            if (const std::optional<double> stream = SampleStreamSeconds(sample.get())) {
                const double at = *stream;
                if (at < pieceStart) {
                    const gsize skip = std::min<gsize>(frames, gsize((pieceStart - at) * kAudioRate));
                    data += skip * kAudioBytesPerFrame;
                    frames -= skip;
                }
                if (!m_audioPlaced && frames > 0) {
                    // A stream that starts late in the share starts with silence.
                    m_audioPlaced = true;
                    encoder.PadSilenceTo(outStart + std::max(0.0, at - pieceStart));
                }
            }
            if (encoder.audioFramesPushed + frames > limit)
                frames = gsize(limit > encoder.audioFramesPushed ? limit - encoder.audioFramesPushed : 0);
            const bool pushed = encoder.PushAudio(data, frames);
            gst_buffer_unmap(buffer, &map);
            if (!pushed)
                return false;
        }
    }

    bool HasAudio() const { return m_audioSink != nullptr; }
    GstElement* Pipeline() const { return m_decoder.pipeline.get(); }
    // Frames past the share are no longer taken; dropping them keeps the demuxer from waiting
    // on the full picture queue while the sound up to the share's end still comes.
    void DropFrames() { g_object_set(m_videoSink, "drop", TRUE, "max-buffers", 1u, nullptr); }
    void Stop() { StopPipeline(m_decoder.pipeline.get()); }

private:
    const BurnInPiece& m_piece;
    std::function<bool()> m_cancelled;
    Decoder m_decoder;
    GstElement* m_videoSink = nullptr;  // owned by the decoder's pipeline
    GstElement* m_audioSink = nullptr;
    bool m_audioPlaced = false;
};

double secondsOf(const GstSampleRef& sample)
{
    return SampleStreamSeconds(sample.get()).value_or(0.0);
}

}  // namespace

bool WriteBurnedInMp4(const std::vector<BurnInPiece>& pieces, const std::vector<BurnInSample>& samples, bool miles,
                      const std::string& outPath, const std::function<bool(double)>& progress, std::string* error)
{
    double total = 0;
    for (const BurnInPiece& piece : pieces) {
        if (!(piece.to > piece.from) || piece.from < 0) {
            SetError(error, "The span to write is empty.");
            return false;
        }
        total += piece.to - piece.from;
    }
    if (pieces.empty()) {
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

    Encoder encoder;
    GstVideoInfo frames;  // what the encoder takes
    gst_video_info_init(&frames);
    GstRef<GstBufferPool> pool;
    std::unique_ptr<RawFramePainter> panelPainter;  // the readouts' panel alone
    std::unique_ptr<RawFramePainter> wholePainter;  // the whole picture, made when first needed
    std::unique_ptr<BurnInOverlay> overlay;
    QSize frameSize;
    GstClockTime frameDuration = GST_SECOND / 25;
    // Frames go out on one frame grid, counted from the copy's first frame: the encoder takes its
    // time base from the frame rate, and two frames on one step of it (or out of order) would leave
    // one without a time stamp in the file. A later piece's first frame takes the step after the
    // last one's.
    gint64 lastFrameIndex = -1;
    double lastFrameEnd = 0.0;  // seconds of the copy
    bool anyFrame = false;

    for (const BurnInPiece& piece : pieces) {
        const bool lastPiece = &piece == &pieces.back();
        const auto fraction = [&] { return std::min(1.0, lastFrameEnd / total) * 0.98; };
        PieceReader reader(piece, [&] { return cancelled(fraction()); });
        if (!reader.Open(error))
            return false;
        bool failed = false;
        // The share's time 0: its first frame at or after from. Its sound is cut to the same moment.
        double start = piece.from;
        const gint64 base = lastFrameIndex + 1;
        const double outStart = double(GstClockTime(base) * frameDuration) / GST_SECOND;

        std::deque<GstSampleRef> ahead;
        GstVideoInfo info;
        gst_video_info_init(&info);
        if (GstSampleRef first = reader.TakeFrame(&failed, error)) {
            if (!gst_video_info_from_caps(&info, gst_sample_get_caps(first.get()))) {
                SetError(error, "The recording's picture format is not understood.");
                return false;
            }
            start = secondsOf(first);
            ahead.push_back(std::move(first));
            if (!overlay) {
                // The frame rate the frames keep, measured over the first ones (whose times may be
                // rounded to the millisecond): a container may name none, or a wrong one (asfdemux
                // says 25 for every stream).
                while (ahead.size() < 3 && !failed) {
                    GstSampleRef next = reader.TakeFrame(&failed, error);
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
                // H.264 in 4:2:0 wants even sizes; an odd last row or column is left out.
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
                panelPainter = std::make_unique<RawFramePainter>(frames, overlay->PanelRect());
            }
        }
        if (failed)
            return false;
        const double shareSeconds = piece.to - start;
        const double outEnd = outStart + shareSeconds;

        // The other cameras, when the layout shows them, and every camera's picture size.
        std::vector<std::unique_ptr<CameraFrames>> cameras;
        std::vector<QSize> pictureSizes;
        if (overlay && piece.layout.mode != ChannelLayoutMode::FrontOnly) {
            pictureSizes.push_back(frameSize);
            for (const BurnInCamera& camera : piece.others) {
                cameras.push_back(std::make_unique<CameraFrames>(camera.recording, start - camera.offsetSeconds,
                                                                 piece.to - camera.offsetSeconds,
                                                                 [&] { return cancelled(fraction()); }));
                pictureSizes.push_back(cameras.back()->PictureSize());
            }
        }
        const auto compose = [&](const QImage& front, double seconds) {
            QImage picture(frameSize, QImage::Format_RGBX8888);
            picture.fill(Qt::black);
            // Named as the others are, in the copy's one language.
            std::vector<ChannelPicture> pictures{{front, ChannelState::Showing, QStringLiteral("Front"), false}};
            for (std::size_t i = 0; i < cameras.size(); ++i) {
                const CameraFrames::Shown shown = cameras[i]->At(seconds - piece.others[i].offsetSeconds);
                QImage frame = shown.frame ? *shown.frame : QImage();
                if (piece.blur && !frame.isNull())
                    BlurPrivacyBoxes(frame, piece.blur(int(i) + 1, shown.seconds));
                pictures.push_back({frame, shown.state, QString::fromStdString(piece.others[i].name), false});
            }
            QPainter painter(&picture);
            PaintChannels(painter, frameSize, pictureSizes, piece.layout, pictures);
            return picture;
        };
        // A picture of another size than the copy's, fitted into it on black.
        const auto fitted = [&](const QImage& view) {
            QImage picture(frameSize, QImage::Format_RGBX8888);
            picture.fill(Qt::black);
            const QImage scaled = view.scaled(frameSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPainter painter(&picture);
            painter.drawImage((frameSize.width() - scaled.width()) / 2, (frameSize.height() - scaled.height()) / 2,
                              scaled);
            return picture;
        };

        for (;;) {
            GstSampleRef sample;
            if (!ahead.empty()) {
                sample = std::move(ahead.front());
                ahead.pop_front();
            } else if (!failed) {
                sample = reader.TakeFrame(&failed, error);
            }
            if (!sample)
                break;
            const double seconds = secondsOf(sample);
            GstBuffer* buffer = gst_sample_get_buffer(sample.get());
            const gint64 frameIndex =
                base + gint64(std::llround((seconds - start) * GST_SECOND / double(frameDuration)));
            if (frameIndex <= lastFrameIndex)
                continue;
            lastFrameIndex = frameIndex;
            GstVideoFrame decoded;
            if (!gst_video_frame_map(&decoded, &info, buffer, GST_MAP_READ))
                continue;
            // The frame shown at the report's moment: the last one at or before it. Those within a
            // frame and a half of it are converted, the later one replacing the earlier.
            if (piece.momentFrame && piece.momentSeconds >= 0 && seconds <= piece.momentSeconds + 1e-6
                && seconds + 1.5 * double(frameDuration) / GST_SECOND > piece.momentSeconds + 1e-6)
                *piece.momentFrame = ToRgb(&decoded);
            const int width = GST_VIDEO_FRAME_WIDTH(&decoded);
            const int height = GST_VIDEO_FRAME_HEIGHT(&decoded);
            const bool sameSize = width >= frameSize.width() && height >= frameSize.height()
                && width - frameSize.width() < 2 && height - frameSize.height() < 2;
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
            const double shownSeconds = piece.samplesStart + seconds;
            const BurnInSample* shown = BurnInSampleAt(samples, shownSeconds);
            const auto draw = [&](QImage& region) { overlay->Draw(region, QPoint(0, 0), shown, shownSeconds); };
            if (!wholePainter && (!sameSize || !cameras.empty()))
                wholePainter = std::make_unique<RawFramePainter>(frames, QRect(QPoint(0, 0), frameSize),
                                                                 std::max(1u, g_get_num_processors()));
            if (!sameSize) {
                // Another size: the picture in RGB, blurred on its own pixels, then fitted.
                QImage own = ToRgb(&decoded);
                gst_video_frame_unmap(&decoded);
                sample.reset();
                if (piece.blur)
                    BlurPrivacyBoxes(own, piece.blur(0, seconds));
                QImage whole = cameras.empty() ? fitted(own) : compose(fitted(own), seconds);
                wholePainter->Paint(&picture, [&](QImage& region) {
                    region = std::move(whole);
                    draw(region);
                });
            } else {
                CopyPicture(decoded, &picture);
                gst_video_frame_unmap(&decoded);
                sample.reset();  // the decoder's buffer goes back to it
                if (cameras.empty()) {
                    // The front alone stays in I420; only the panel goes to RGB and back.
                    if (piece.blur)
                        BlurPlanes(&picture, piece.blur(0, seconds));
                    panelPainter->Paint(&picture, [&](QImage& region) {
                        overlay->Draw(region, panelPainter->Rect().topLeft(), shown, shownSeconds);
                    });
                } else {
                    wholePainter->Paint(&picture, [&](QImage& region) {
                        if (piece.blur)
                            BlurPrivacyBoxes(region, piece.blur(0, seconds));
                        region = compose(region, seconds);
                        draw(region);
                    });
                }
            }
            gst_video_frame_unmap(&picture);

            const GstClockTime pts = GstClockTime(frameIndex) * frameDuration;
            lastFrameEnd = (pts + frameDuration) / double(GST_SECOND);
            anyFrame = true;
            if (!reader.DrainAudio(encoder, start, outStart, outEnd, false)
                || (!reader.HasAudio() && !encoder.PadSilenceTo(std::min(outEnd, lastFrameEnd)))
                || !encoder.PushVideo(std::exchange(frame, nullptr), pts, frameDuration)) {
                if (frame)
                    gst_buffer_unref(frame);
                const std::string why = BusError(encoder.pipeline.get());
                SetError(error, "The MP4 file could not be written" + (why.empty() ? std::string() : ": " + why) + ".");
                return false;
            }
            if (cancelled(fraction())) {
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
        if (overlay) {
            reader.DropFrames();
            // The last share's sound runs to its end; another's to its last frame's, where the next
            // share's picture and sound begin.
            if (!reader.DrainAudio(encoder, start, outStart, lastPiece ? outEnd : std::min(outEnd, lastFrameEnd), true)) {
                SetError(error, cancelled(fraction()) ? "Cancelled." : "The recording's sound could not be decoded.");
                return false;
            }
            // A short or missing sound track is filled to the picture's end.
            encoder.PadSilenceTo(std::min(outEnd, lastFrameEnd));
        }
        reader.Stop();
    }
    if (!anyFrame) {
        SetError(error, "The recording has no picture in the span.");
        return false;
    }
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
