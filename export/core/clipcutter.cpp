#include "clipcutter.h"

#include "asfpacketlengths.h"
#include "gstrefs.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <vector>

// Both steps run the source through parsebin, which demuxes and parses into elementary streams
// without decoding:
//
//   scan:  filesrc ! parsebin ─┬─ fakesink   (a probe on the video pad notes the key frames)
//                              └─ fakesink
//
//   cut:   filesrc ! parsebin ─┬─ queue ─┬─ muxer ! filesink
//                              └─ queue ─┘
//
// The cut reads the source from its start and drops what lies outside the span in probes on
// parsebin's pads, instead of seeking: muxers take no flushing seek once their header is written.
// The probes also move every timestamp (as running time) back by the key frame's, so the clip
// starts at 0, and a later file's on by the length of the parts before it (Join). Muxer pads are
// requested before the pipeline starts, because the muxers refuse new pads once data flows.

namespace {

constexpr GstClockTime kTimeSlack = GST_MSECOND;

std::string lowerExtension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

const char* muxerFor(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    if (ext == "asf" || ext == "wmv")
        return "asfmux";
    if (ext == "mp4")
        return "mp4mux";
    if (ext == "mov")
        return "qtmux";
    if (ext == "mkv")
        return "matroskamux";
    if (ext == "ts")
        return "mpegtsmux";
    return nullptr;
}

bool ensureGst()
{
    static const bool ready = gst_init_check(nullptr, nullptr, nullptr);
    return ready;
}

GstClockTime clockTime(double seconds)
{
    return seconds <= 0 ? 0 : GstClockTime(seconds * GST_SECOND + 0.5);
}

double fromClock(GstClockTime t) { return double(t) / GST_SECOND; }

// The pad's caps as far as they are known.
GstCapsRef padCaps(GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    return GstCapsRef(caps);
}

bool isVideo(GstCaps* caps)
{
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return false;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    return g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/");
}

bool isAudio(GstCaps* caps)
{
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return false;
    return g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
}

GstElement* makeElement(const char* factory)
{
    return gst_element_factory_make(factory, nullptr);
}

// Lets the first buffer of a pad through, for the sink's preroll, and drops the rest; after a
// flushing seek the first one again, so the sink prerolls anew.
GstPadProbeReturn firstBufferOnly(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* passed = static_cast<bool*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP)
            *passed = false;
        return GST_PAD_PROBE_OK;
    }
    if (*passed)
        return GST_PAD_PROBE_DROP;
    *passed = true;
    return GST_PAD_PROBE_OK;
}

// A fake sink behind a queue for pad: one streaming thread feeds every stream of the source, so a
// sink that prerolls without its own thread would block the others. Only the first buffer goes
// on, for the preroll: nothing looks at the rest, and handing each to the queue's thread would
// cost more than reading it (probes added before this one still see every buffer).
void sinkIntoFake(GstElement* pipeline, GstPad* pad)
{
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH), firstBufferOnly,
                      new bool(false),
                      [](gpointer data) { delete static_cast<bool*>(data); });
    GstElement* queue = makeElement("queue");
    GstElement* sink = makeElement("fakesink");
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), queue, sink, nullptr);
    gst_element_link(queue, sink);
    GstRef<GstPad> queuePad(gst_element_get_static_pad(queue, "sink"));
    gst_pad_link(pad, queuePad.get());
    gst_element_sync_state_with_parent(sink);
    gst_element_sync_state_with_parent(queue);
}

// Runs the bus of pipeline until done() holds, the stream ends, or an error comes; done() is asked
// at each poll and whenever an application message comes. progress() returning false cancels.
// Returns 0 done, 1 end of stream, -1 error (text in *error), -2 cancelled.
int runBus(GstElement* pipeline, const std::function<bool()>& done, const std::function<bool()>& progress,
           std::string* error)
{
    GstRef<GstBus> bus(gst_element_get_bus(pipeline));
    for (;;) {
        if (done && done())
            return 0;
        if (progress && !progress())
            return -2;
        GstMessageRef message(gst_bus_timed_pop_filtered(
            bus.get(), 50 * GST_MSECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_APPLICATION)));
        if (!message || GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_APPLICATION)
            continue;
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS)
            return 1;
        if (error)
            *error = GstErrorText(message.get());
        return -1;
    }
}

// How long a source may take to start: the first try, then a second try on a new pipeline. A
// preroll of a few frames takes well under a second; now and then one stalls for good when its
// sinks are added while the pipeline starts, and a new pipeline starts at once.
constexpr int kPrerollSeconds[] = {15, 30};

// Waits for the pipeline to reach PAUSED (all sinks prerolled). False with the error's text;
// *stalled when nothing came within the time.
bool preroll(GstElement* pipeline, int seconds, std::string* error, bool* stalled = nullptr)
{
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        GstRef<GstBus> bus(gst_element_get_bus(pipeline));
        GstMessageRef message(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
        *error = message ? GstErrorText(message.get()) : "the pipeline did not start";
        return false;
    }
    GstRef<GstBus> bus(gst_element_get_bus(pipeline));
    for (;;) {
        GstMessageRef message(gst_bus_timed_pop_filtered(
            bus.get(), seconds * GST_SECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_EOS)));
        if (!message) {
            *error = "the source did not start within " + std::to_string(seconds) + " seconds";
            if (stalled)
                *stalled = true;
            return false;
        }
        switch (GST_MESSAGE_TYPE(message.get())) {
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_EOS:
            return true;
        default:
            *error = GstErrorText(message.get());
            return false;
        }
    }
}

// attempt(seconds, &stalled) with each of kPrerollSeconds in turn, until it succeeds or fails other
// than by a stall; its last result.
template <typename Attempt>
auto startedAgainIfStalled(const Attempt& attempt) -> decltype(attempt(0, nullptr))
{
    decltype(attempt(0, nullptr)) result{};
    for (const int seconds : kPrerollSeconds) {
        bool stalled = false;
        result = attempt(seconds, &stalled);
        if (result || !stalled)
            break;
    }
    return result;
}

// An error text ready to end a sentence.
std::string clause(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// A file is read once from its start, without seeks, so a stream's times are taken on the first
// segment it gets: matroskademux sends a second one a few frames in, its start moved back to 0,
// which would shift every later frame by the file's start offset against the first ones.
//
// Signed running time of t on segment: negative before the segment's start (a decode time ahead
// of its presentation, as demuxers give frames with B-frames behind an edit list); kNoTime for none.
constexpr gint64 kNoTime = G_MININT64;

gint64 signedRunning(const GstSegment& segment, GstClockTime t)
{
    if (!GST_CLOCK_TIME_IS_VALID(t))
        return kNoTime;
    guint64 running = 0;
    const int sign = gst_segment_to_running_time_full(&segment, GST_FORMAT_TIME, t, &running);
    if (sign == 0)
        return kNoTime;
    return sign > 0 ? gint64(running) : -gint64(running);
}

// ---- scan ---------------------------------------------------------------------------------

// Written by the streaming threads under the mutex, read by the caller's thread.
struct ScanState {
    std::mutex mutex;
    gint64 from = 0;
    gint64 until = 0;
    gint64 lastKey = kNoTime;       // running time of the last key frame <= from, else the first one
    gint64 position = 0;            // newest video running time seen
    gint64 previous = kNoTime;      // running time of the video frame before, in decode order
    gint64 step = 0;                // smallest step between two frames seen: a frame's length
    gint64 end = 0;                 // where the latest frame seen ends
    int frames = 0;
    bool reordered = false;
    GstSegment segment{};
    bool segmentSeen = false;
    bool hasVideo = false;
    std::vector<std::string> streamTypes;
    std::atomic<bool> done{false};  // a key frame after from and a frame at or after until were seen
    GstElement* pipeline = nullptr; // borrowed
    // Set by a flushing seek to the key frame at or before from: what was counted before it is
    // forgotten, and the first frame after it must be that key frame, else the index did not serve.
    bool seeked = false;
    bool landed = false;      // the first video frame after the seek came
    bool missed = false;      // it was no key frame at or before from
    GstPad* video = nullptr;  // parsebin's first video pad (a reference), where a held source waits
    ~ScanState()
    {
        if (video)
            gst_object_unref(video);
    }
};

GstPadProbeReturn scanProbe(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* state = static_cast<ScanState*>(data);
    std::lock_guard lock(state->mutex);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_FLUSH) {
        // The seek's flush: the frames read ahead from the start before it are not counted; times
        // stay on the first segment, the source's own time line.
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP) {
            state->seeked = true;
            state->landed = false;
            state->lastKey = kNoTime;
            state->position = 0;
            state->previous = kNoTime;
            state->step = 0;
            state->end = 0;
            state->frames = 0;
            state->reordered = false;
            state->done = false;
        }
        return GST_PAD_PROBE_OK;
    }
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            // The first segment only: see keepSegment.
            if (!state->segmentSeen)
                gst_segment_copy_into(segment, &state->segment);
            state->segmentSeen = true;
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const gint64 t = signedRunning(state->segment, GST_BUFFER_PTS(buffer));
    if (t == kNoTime || state->done)
        return GST_PAD_PROBE_OK;
    if (state->seeked && !state->landed) {
        state->landed = true;
        if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT) || t > state->from + gint64(kTimeSlack)) {
            state->missed = true;
            state->done = true;
            gst_element_post_message(state->pipeline, gst_message_new_application(nullptr, gst_structure_new_empty("done")));
            return GST_PAD_PROBE_OK;
        }
    }
    ++state->frames;
    if (state->previous != kNoTime) {
        if (t < state->previous)
            state->reordered = true;
        const gint64 step = t > state->previous ? t - state->previous : state->previous - t;
        if (step > 0 && (state->step == 0 || step < state->step))
            state->step = step;
    }
    state->previous = t;
    state->position = std::max(state->position, t);
    const gint64 length = GST_BUFFER_DURATION_IS_VALID(buffer) ? gint64(GST_BUFFER_DURATION(buffer)) : state->step;
    state->end = std::max(state->end, t + length);
    const bool key = !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    // A video that begins after from (a container's start offset) begins at its first key frame:
    // a clip starting there keeps no empty lead, and a later file's part follows the one before
    // it without a gap.
    if (key && (t <= state->from + gint64(kTimeSlack) || state->lastKey == kNoTime))
        state->lastKey = t;
    // Reordered frames may follow the first one at or past until, so the scan reads a little on.
    if (t > state->from + gint64(kTimeSlack) && key && t >= state->until + gint64(GST_SECOND / 2)) {
        state->done = true;
        // Wakes the caller's bus loop now rather than at its next poll.
        gst_element_post_message(state->pipeline, gst_message_new_application(nullptr, gst_structure_new_empty("done")));
    }
    return GST_PAD_PROBE_OK;
}

void scanPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* state = static_cast<ScanState*>(data);
    GstCapsRef caps = padCaps(pad);
    {
        std::lock_guard lock(state->mutex);
        state->streamTypes.push_back(caps && !gst_caps_is_empty(caps.get()) && !gst_caps_is_any(caps.get())
                                         ? gst_structure_get_name(gst_caps_get_structure(caps.get(), 0))
                                         : "");
    }
    if (isVideo(caps.get())) {
        bool first = false;
        {
            std::lock_guard lock(state->mutex);
            first = !state->hasVideo;
            state->hasVideo = true;
        }
        // Only the first video stream decides where the cut may start.
        if (first) {
            {
                std::lock_guard lock(state->mutex);
                state->video = GST_PAD(gst_object_ref(pad));
            }
            gst_pad_add_probe(pad,
                              GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                              | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                              scanProbe, state, nullptr);
        }
    }
    sinkIntoFake(state->pipeline, pad);
}

// The caps a muxer pad is chosen by: only the media type, because a parser in front of the pad
// converts the stream's format (H.264 "avc" for MP4, "byte-stream" for MPEG-TS) as the muxer asks.
GstCapsRef mediaType(GstCaps* caps)
{
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return GstCapsRef(caps ? gst_caps_ref(caps) : gst_caps_new_empty());
    return GstCapsRef(gst_caps_new_empty_simple(gst_structure_get_name(gst_caps_get_structure(caps, 0))));
}

// The parser that converts this stream's format for the muxer, or null where none is needed.
const char* converterFor(GstCaps* caps)
{
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return nullptr;
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    if (g_str_equal(name, "video/x-h264"))
        return "h264parse";
    if (g_str_equal(name, "video/x-h265"))
        return "h265parse";
    return nullptr;
}

// ---- cut ----------------------------------------------------------------------------------

// The clip's time line is the source's running time less the key frame's, plus this lead, in a
// segment that starts at the lead: decode times may then lie before the clip's first
// presentation time without going below zero, and muxers see the same negative running-time
// decode times the source had (they write them as an edit list or composition offsets).
constexpr GstClockTime kLead = GST_SECOND;

// Frames reach the muxer in decode order; without decode times a frame shown before the span's
// end may follow one shown after it by at most a few frames. So a reordered stream without
// decode times ends at its first key frame at or past the end, or at the first frame this far
// past it; one in presentation order at its first frame at or past the end.
constexpr GstClockTime kReorderMargin = GST_SECOND / 2;

// How much a stream's queue holds: seconds of it; a later file's, while it waits its turn, in
// buffers (its buffers lie ahead on the clip's time line of what the queue's output has seen, so
// a time bound would count it full at once).
constexpr guint64 kQueueSeconds = 20;
constexpr guint kWaitingQueueBuffers = 250;

struct CutState;

// One source's share of the clip.
struct CutPart {
    int index = 0;
    gint64 keyFrame = 0;     // running time of the source where its share starts
    gint64 to = 0;           // running time of the source where its share ends
    gint64 clipOffset = 0;   // where its key frame lies on the clip, after the lead
    bool reordered = false;  // its video's frames come out of presentation order
    int streamsEnded = 0;    // guarded by CutState::mutex
    CutState* cut = nullptr;
};

// One stream of a source on its way to the muxer. Touched only by that stream's streaming
// thread (inside its probe).
struct CutStream {
    CutPart* part = nullptr;
    bool video = false;
    bool started = false;    // the first buffer inside the span went through
    bool ended = false;      // the stream's last buffer and its EOS went out
    GstSegment segment{};    // the first one upstream sent
    bool segmentSeen = false;
    // What parsebin's pad is linked to. Held buffers and the early EOS go straight to it: a
    // push on parsebin's own pad would pass the probe again, and would be refused once that pad
    // has seen EOS (the last buffer waits for the EOS) or mark the pad EOS for the demuxer,
    // which then fails on the stream's next event.
    GstRef<GstPad> peer;
    // Demuxers give no buffer durations, and asfmux leaves a buffer without one out of the
    // file's play time; so each buffer is held back until the next one tells its duration.
    GstBuffer* held = nullptr;
    GstClockTime lastDuration = GST_CLOCK_TIME_NONE;
    GstElement* queue = nullptr;  // in front of the muxer's input; owned by the pipeline
    ~CutStream()
    {
        if (held)
            gst_buffer_unref(held);
    }
};

// A stream of the clip: one muxer pad, fed by each source's stream of the same media type in
// turn. inputs[i] is where source i's stream goes: the muxer's pad (through a parser) for one
// source, else a sink pad of a concat in front of it. The pads belong to their elements.
struct CutSlot {
    std::string mediaType;
    std::vector<GstPad*> inputs;
    std::vector<bool> taken;  // per source, guarded by CutState::mutex
};

struct CutState {
    std::vector<std::unique_ptr<CutPart>> parts;
    std::atomic<gint64> position{0};  // newest video time on the clip passed on, after the lead
    GstElement* pipeline = nullptr;
    std::mutex mutex;  // guards slots' taken, streams and parts' streamsEnded
    std::vector<CutSlot> slots;
    std::vector<std::unique_ptr<CutStream>> streams;

    // Whether every stream of the part has ended. Under the mutex.
    bool partDone(int index) const { return parts[std::size_t(index)]->streamsEnded >= int(slots.size()); }
};

// A source running time of part on the clip's time line (see kLead); never below zero.
GstClockTime onClip(gint64 running, const CutPart& part)
{
    const gint64 t = running - part.keyFrame + part.clipOffset + gint64(kLead);
    return t > 0 ? GstClockTime(t) : 0;
}

// The time a buffer's duration is measured by: decode time where there is one (so frames in
// decode order give positive steps), else presentation time.
GstClockTime orderTime(GstBuffer* buffer)
{
    return GST_BUFFER_DTS_IS_VALID(buffer) ? GST_BUFFER_DTS(buffer) : GST_BUFFER_PTS(buffer);
}

// Sends the held buffer on, with the duration that next (if any) gives it.
void releaseHeld(CutStream& stream, GstBuffer* next)
{
    if (!stream.held)
        return;
    GstBuffer* held = stream.held;
    stream.held = nullptr;
    if (!GST_BUFFER_DURATION_IS_VALID(held)) {
        if (next && GST_CLOCK_TIME_IS_VALID(orderTime(next)) && orderTime(next) > orderTime(held))
            stream.lastDuration = orderTime(next) - orderTime(held);
        if (GST_CLOCK_TIME_IS_VALID(stream.lastDuration))
            GST_BUFFER_DURATION(held) = stream.lastDuration;
    }
    gst_pad_chain(stream.peer.get(), held);
}

// The stream's last buffer goes out, and EOS after it unless upstream's own EOS follows.
void finishStream(CutStream& stream, bool sendEos)
{
    releaseHeld(stream, nullptr);
    if (sendEos)
        gst_pad_send_event(stream.peer.get(), gst_event_new_eos());
    stream.ended = true;
    // The part's turn is over: the next one's queues may hold as much as the first's.
    CutState& cut = *stream.part->cut;
    std::vector<GstElement*> next;
    {
        std::lock_guard lock(cut.mutex);
        ++stream.part->streamsEnded;
        if (cut.partDone(stream.part->index))
            for (const auto& other : cut.streams)
                if (other->part->index == stream.part->index + 1 && other->queue)
                    next.push_back(other->queue);
    }
    for (GstElement* queue : next)
        g_object_set(queue, "max-size-buffers", 0u, "max-size-time", guint64(kQueueSeconds * GST_SECOND), nullptr);
}

// Whether buffer lies past the span's end, so the stream ends before it. A decode time at or
// past the end means every frame shown before the end (and each frame it refers to, decoded
// earlier) has gone out already.
bool pastTheEnd(const CutStream& stream, GstBuffer* buffer, gint64 pts)
{
    const CutPart& part = *stream.part;
    const gint64 dts = signedRunning(stream.segment, GST_BUFFER_DTS(buffer));
    if (dts != kNoTime)
        return dts >= part.to;
    if (pts == kNoTime)
        return false;
    if (!stream.video || !part.reordered)
        return pts >= part.to;
    const bool key = !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    return (key && pts >= part.to) || pts >= part.to + gint64(kReorderMargin);
}

GstPadProbeReturn cutProbe(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* stream = static_cast<CutStream*>(data);
    CutPart& part = *stream->part;
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
            if (stream->ended)
                return GST_PAD_PROBE_DROP;
            finishStream(*stream, false);
            return GST_PAD_PROBE_OK;
        }
        if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT)
            return GST_PAD_PROBE_OK;
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (!stream->segmentSeen)
            gst_segment_copy_into(segment, &stream->segment);
        stream->segmentSeen = true;
        // The muxer sees the clip's own time line (see kLead), the same for every source.
        GstSegment clip;
        gst_segment_init(&clip, GST_FORMAT_TIME);
        clip.start = kLead;
        clip.position = kLead;
        GstEvent* replacement = gst_event_new_segment(&clip);
        gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = replacement;
        return GST_PAD_PROBE_OK;
    }
    if (stream->ended)
        return GST_PAD_PROBE_DROP;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const gint64 pts = signedRunning(stream->segment, GST_BUFFER_PTS(buffer));
    if (pts == kNoTime && !stream->started)
        return GST_PAD_PROBE_DROP;
    if (!stream->started) {
        const bool key = !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
        if (pts + gint64(kTimeSlack) < part.keyFrame || (stream->video && !key))
            return GST_PAD_PROBE_DROP;
        stream->started = true;
    } else if (stream->video && pts != kNoTime && pts + gint64(kTimeSlack) < part.keyFrame) {
        // Leading pictures of an open GOP: shown before the key frame, they refer to frames
        // before it that the clip does not hold, and no decoder can show them.
        return GST_PAD_PROBE_DROP;
    }
    if (pastTheEnd(*stream, buffer, pts)) {
        finishStream(*stream, true);
        return GST_PAD_PROBE_DROP;
    }
    buffer = gst_buffer_make_writable(buffer);
    if (pts != kNoTime)
        GST_BUFFER_PTS(buffer) = onClip(pts, part);
    if (const gint64 dts = signedRunning(stream->segment, GST_BUFFER_DTS(buffer)); dts != kNoTime)
        GST_BUFFER_DTS(buffer) = onClip(dts, part);
    else
        GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    if (stream->video && pts != kNoTime) {
        const gint64 at = pts - part.keyFrame + part.clipOffset;
        gint64 seen = part.cut->position.load();
        while (at > seen && !part.cut->position.compare_exchange_weak(seen, at)) {
        }
    }
    // This buffer waits; the one before it goes out now that its duration is known.
    releaseHeld(*stream, buffer);
    stream->held = buffer;
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    return GST_PAD_PROBE_HANDLED;
}

std::string mediaTypeName(GstCaps* caps)
{
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return {};
    return gst_structure_get_name(gst_caps_get_structure(caps, 0));
}

void cutPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* part = static_cast<CutPart*>(data);
    CutState* cut = part->cut;
    const std::size_t index = std::size_t(part->index);
    GstCapsRef caps = padCaps(pad);
    const std::string type = mediaTypeName(caps.get());
    GstPad* input = nullptr;
    CutStream* stream = nullptr;
    {
        std::lock_guard lock(cut->mutex);
        for (CutSlot& slot : cut->slots) {
            if (!type.empty() && slot.mediaType == type && !slot.taken[index]) {
                slot.taken[index] = true;
                input = slot.inputs[index];
                break;
            }
        }
        if (input) {
            cut->streams.push_back(std::make_unique<CutStream>());
            stream = cut->streams.back().get();
            stream->part = part;
            stream->video = isVideo(caps.get());
            gst_segment_init(&stream->segment, GST_FORMAT_TIME);
        }
    }
    if (!input) {
        // A stream the muxer does not take (subtitles, data) is left out of the clip.
        sinkIntoFake(cut->pipeline, pad);
        return;
    }
    // Interleaving in the source may put seconds between the streams; the queue holds them. A
    // later file's demuxer reads ahead only some seconds into its queues while the concat still
    // takes the file before: enough that the muxer has the next file's picture (or sound) while
    // the other stream of the file before ends (the muxer interleaves by time), and no more, or a
    // drive of large files would sit in memory. Its turn raises the bound (finishStream).
    GstElement* queue = makeElement("queue");
    {
        // Under the lock, so the turn's raise cannot come between the check and the bound.
        std::lock_guard lock(cut->mutex);
        const bool waiting = part->index > 0 && !cut->partDone(part->index - 1);
        g_object_set(queue, "max-size-buffers", waiting ? kWaitingQueueBuffers : 0u, "max-size-bytes", 0u,
                     "max-size-time", guint64(waiting ? 0 : kQueueSeconds * GST_SECOND), nullptr);
        stream->queue = queue;
    }
    gst_bin_add(GST_BIN(cut->pipeline), queue);
    GstRef<GstPad> queueSink(gst_element_get_static_pad(queue, "sink"));
    stream->peer.reset(GST_PAD(gst_object_ref(queueSink.get())));
    GstRef<GstPad> queueSrc(gst_element_get_static_pad(queue, "src"));
    gst_pad_link(queueSrc.get(), input);
    gst_element_sync_state_with_parent(queue);
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM), cutProbe,
                      stream, nullptr);
    gst_pad_link(pad, queueSink.get());
}

// A new request pad of muxer for a stream of these caps, or null. The muxer owns it.
GstPad* requestPad(GstElement* muxer, GstCaps* caps)
{
    for (const GList* item = gst_element_class_get_pad_template_list(GST_ELEMENT_GET_CLASS(muxer)); item;
         item = item->next) {
        auto* templ = static_cast<GstPadTemplate*>(item->data);
        if (GST_PAD_TEMPLATE_DIRECTION(templ) != GST_PAD_SINK || GST_PAD_TEMPLATE_PRESENCE(templ) != GST_PAD_REQUEST)
            continue;
        GstCapsRef accepted(gst_pad_template_get_caps(templ));
        if (gst_caps_can_intersect(accepted.get(), mediaType(caps).get())) {
            GstPad* pad = gst_element_request_pad(muxer, templ, nullptr, nullptr);
            if (pad)
                gst_object_unref(pad);  // the element keeps its own reference
            return pad;
        }
    }
    return nullptr;
}

// The streams of the source, as caps, from a short preroll with fake sinks.
struct StreamList {
    std::vector<GstCapsRef> caps;
    std::mutex mutex;
    GstElement* pipeline = nullptr;
};

void listPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* list = static_cast<StreamList*>(data);
    {
        std::lock_guard lock(list->mutex);
        list->caps.push_back(padCaps(pad));
    }
    sinkIntoFake(list->pipeline, pad);
}

GstPipelineRef sourcePipeline(const std::string& source, GstElement** parse)
{
    GstPipelineRef pipeline(gst_pipeline_new(nullptr));
    GstElement* src = makeElement("filesrc");
    *parse = makeElement("parsebin");
    if (!src || !*parse) {
        if (src)
            gst_object_unref(src);
        if (*parse)
            gst_object_unref(*parse);
        return {};
    }
    g_object_set(src, "location", source.c_str(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), src, *parse, nullptr);
    gst_element_link(src, *parse);
    return pipeline;
}

// The source's streams, in the order parsebin gives them, waiting seconds for it to start; false
// with one sentence in *error.
bool listStreamsOnce(const std::string& source, int seconds, std::vector<GstCapsRef>* streams, std::string* error,
                     bool* stalled)
{
    GstElement* parse = nullptr;
    GstPipelineRef probe = sourcePipeline(source, &parse);
    if (!probe) {
        *error = "GStreamer's parsebin is missing (install gstreamer1.0-plugins-base).";
        return false;
    }
    StreamList list;
    list.pipeline = probe.get();
    g_signal_connect(parse, "pad-added", G_CALLBACK(listPadAdded), &list);
    std::string why;
    if (!preroll(probe.get(), seconds, &why, stalled)) {
        *error = "The video cannot be read: " + clause(why) + ".";
        return false;
    }
    gst_element_set_state(probe.get(), GST_STATE_NULL);
    std::lock_guard lock(list.mutex);
    *streams = std::move(list.caps);
    return true;
}

bool listStreams(const std::string& source, std::vector<GstCapsRef>* streams, std::string* error)
{
    return startedAgainIfStalled(
        [&](int seconds, bool* stalled) { return listStreamsOnce(source, seconds, streams, error, stalled); });
}

// The sound and picture streams of a list, in order.
std::vector<GstCaps*> mediaStreams(const std::vector<GstCapsRef>& streams)
{
    std::vector<GstCaps*> media;
    for (const GstCapsRef& caps : streams)
        if (isVideo(caps.get()) || isAudio(caps.get()))
            media.push_back(caps.get());
    return media;
}

// A codec's name as people know it.
std::string codecName(const std::string& mediaType)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"video/x-h264", "H.264"}, {"video/x-h265", "H.265"}, {"video/x-wmv", "WMV"}, {"audio/mpeg", "AAC or MP3"},
        {"audio/x-wma", "WMA"},    {"audio/x-raw", "PCM"},    {"audio/x-alaw", "A-law"}, {"audio/x-mulaw", "mu-law"}};
    for (const auto& [type, name] : kNames)
        if (mediaType == type)
            return name;
    return mediaType;
}

// Why stream b cannot follow stream a in one muxer pad, or empty. Fields that say nothing about
// the bytes (a frame rate averaged over the file) are left out of the comparison.
std::string streamDifference(GstCaps* a, GstCaps* b)
{
    const GstStructure* sa = gst_caps_get_structure(a, 0);
    const GstStructure* sb = gst_caps_get_structure(b, 0);
    const std::string ta = gst_structure_get_name(sa);
    const std::string tb = gst_structure_get_name(sb);
    if (ta != tb)
        return "one holds " + codecName(ta) + ", another " + codecName(tb);
    int wa = 0, ha = 0, wb = 0, hb = 0;
    if (gst_structure_get_int(sa, "width", &wa) && gst_structure_get_int(sa, "height", &ha)
        && gst_structure_get_int(sb, "width", &wb) && gst_structure_get_int(sb, "height", &hb) && (wa != wb || ha != hb))
        return "one's picture is " + std::to_string(wa) + "\u00D7" + std::to_string(ha) + ", another's "
            + std::to_string(wb) + "\u00D7" + std::to_string(hb);
    int ra = 0, rb = 0, ca = 0, cb = 0;
    if (gst_structure_get_int(sa, "rate", &ra) && gst_structure_get_int(sb, "rate", &rb) && ra != rb)
        return "one's sound has " + std::to_string(ra) + " samples a second, another's " + std::to_string(rb);
    if (gst_structure_get_int(sa, "channels", &ca) && gst_structure_get_int(sb, "channels", &cb) && ca != cb)
        return "one's sound has " + std::to_string(ca) + " channels, another's " + std::to_string(cb);
    GstStructure* ca2 = gst_structure_copy(sa);
    GstStructure* cb2 = gst_structure_copy(sb);
    for (GstStructure* s : {ca2, cb2})
        gst_structure_remove_fields(s, "framerate", nullptr);
    const bool same = gst_structure_is_equal(ca2, cb2);
    gst_structure_free(ca2);
    gst_structure_free(cb2);
    if (!same)
        return "their " + codecName(ta) + " streams were encoded with other settings";
    return {};
}

}  // namespace

bool ClipCutter::SupportsContainer(const std::string& path)
{
    return muxerFor(path) != nullptr;
}

namespace {

// A span this far into a file is found by the container's index: a seek to the key frame at or
// before its start, rather than reading every frame before it.
constexpr double kSeekFromSeconds = 2.0;
constexpr double kShortAfterSeekSeconds = 0.5;

// Whether the container's own index leads a key-unit seek to the key frame at or before a time.
// MPEG-TS has none: tsdemux bisects by clock and may land anywhere.
bool indexed(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    return ext == "mp4" || ext == "mov" || ext == "asf" || ext == "wmv" || ext == "mkv";
}

// One scan; with seek, from the key frame the index gives. *missed: the seek did not land on a
// key frame at or before fromSeconds (the caller scans again from the start).
}  // namespace

// A source's scan pipeline prerolled and kept: its video waits at a blocking probe until a scan
// seeks it on. The state outlives the pipeline's streaming threads (stopped in the destructor).
struct ClipCutter::HeldSource {
    std::string source;
    CutScan probed;  // what the preroll told
    std::unique_ptr<ScanState> state = std::make_unique<ScanState>();
    GstPipelineRef pipeline;
    gulong block = 0;  // the blocking probe on state->video
    ~HeldSource()
    {
        if (pipeline)
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
};

namespace {

// Holds the demuxer's next video buffer: after the preroll nothing needs reading until a scan
// seeks, and a pipeline in PAUSED would read on (the fake sinks take nothing after their first).
GstPadProbeReturn holdVideo(GstPad*, GstPadProbeInfo*, gpointer)
{
    return GST_PAD_PROBE_OK;
}

// The span a scan's probe looks for, set before any frame reaches it.
void setSpan(ScanState& state, double fromSeconds, double untilSeconds)
{
    std::lock_guard lock(state.mutex);
    state.from = gint64(clockTime(fromSeconds));
    state.until = untilSeconds >= 1e9 ? G_MAXINT64 / 2 : gint64(clockTime(std::max(untilSeconds, fromSeconds)));
}

// Opens and prerolls source for a scan of [fromSeconds, untilSeconds], waiting seconds for it to
// start: its duration, streams and whether it has video in *scan.
std::unique_ptr<ClipCutter::HeldSource> openScanOnce(const std::string& source, double fromSeconds,
                                                     double untilSeconds, int seconds, CutScan* scan,
                                                     std::string* error, bool* stalled)
{
    auto held = std::make_unique<ClipCutter::HeldSource>();
    held->source = source;
    GstElement* parse = nullptr;
    held->pipeline = sourcePipeline(source, &parse);
    if (!held->pipeline) {
        *error = "GStreamer's parsebin is missing (install gstreamer1.0-plugins-base).";
        return nullptr;
    }
    ScanState& state = *held->state;
    state.pipeline = held->pipeline.get();
    setSpan(state, fromSeconds, untilSeconds);
    gst_segment_init(&state.segment, GST_FORMAT_TIME);
    g_signal_connect(parse, "pad-added", G_CALLBACK(scanPadAdded), &state);
    std::string why;
    if (!preroll(held->pipeline.get(), seconds, &why, stalled)) {
        *error = "The video cannot be read: " + clause(why) + ".";
        return nullptr;
    }
    gint64 duration = 0;
    if (gst_element_query_duration(held->pipeline.get(), GST_FORMAT_TIME, &duration) && duration > 0)
        scan->durationSeconds = fromClock(GstClockTime(duration));
    std::lock_guard lock(state.mutex);
    scan->hasVideo = state.hasVideo;
    scan->streamTypes = state.streamTypes;
    return held;
}

std::unique_ptr<ClipCutter::HeldSource> openScan(const std::string& source, double fromSeconds, double untilSeconds,
                                                 CutScan* scan, std::string* error)
{
    return startedAgainIfStalled([&](int seconds, bool* stalled) {
        return openScanOnce(source, fromSeconds, untilSeconds, seconds, scan, error, stalled);
    });
}

// One scan; with seek, from the key frame the index gives. *missed: the seek did not land on a
// key frame at or before fromSeconds (the caller scans again from the start). held, when given,
// is the source prerolled already (and seek is set).
std::optional<CutScan> scanOnce(const std::string& source, double fromSeconds, double untilSeconds, bool seek,
                                const ClipCutter::Progress& progress, std::string* error, bool* missed,
                                std::unique_ptr<ClipCutter::HeldSource> held = {})
{
    std::string why;
    *missed = false;
    CutScan scan;
    if (held)
        scan = held->probed;
    else if (!(held = openScan(source, fromSeconds, untilSeconds, &scan, error)))
        return std::nullopt;
    GstElement* pipeline = held->pipeline.get();
    ScanState& state = *held->state;
    // A held source prerolled for no span: its seek's flush forgets what the probe saw then.
    setSpan(state, fromSeconds, untilSeconds);
    if (!scan.hasVideo) {
        scan.keyFrameSeconds = fromSeconds;
        return scan;
    }
    // The seek flushes what the demuxer read ahead meanwhile (the probe forgets it) and lands on
    // the key frame at or before FROM; the probe checks that it did.
    const bool sought = !seek
        || gst_element_seek(pipeline, 1.0, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE),
                            GST_SEEK_TYPE_SET, gint64(clockTime(fromSeconds)), GST_SEEK_TYPE_NONE, 0);
    if (held->block) {
        gst_pad_remove_probe(state.video, held->block);
        held->block = 0;
    }
    if (!sought) {
        *missed = true;
        return std::nullopt;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const double reach = std::max(1e-3, std::min(untilSeconds, std::max(fromSeconds, scan.durationSeconds)));
    const int end = runBus(
        pipeline, [&] { return state.done.load(); },
        [&] {
            if (!progress)
                return true;
            std::lock_guard lock(state.mutex);
            return progress(std::clamp(double(state.position) / GST_SECOND / reach, 0.0, 1.0));
        },
        &why);
    if (end == -2) {
        *error = "Cancelled.";
        return std::nullopt;
    }
    if (end == -1) {
        // A demuxer that fails after its seek may still read the file from the start.
        *missed = seek;
        *error = "The video cannot be read: " + clause(why) + ".";
        return std::nullopt;
    }
    std::lock_guard lock(state.mutex);
    // The index did not serve: a stream ending before the seek's first frame, or one not at a key
    // frame at or before FROM. A video that ends short of the container's duration after a seek is
    // checked by reading from the start: a file cut short is refused on what that read finds.
    const bool endsShort = end == 1 && double(state.end) / GST_SECOND < scan.durationSeconds - kShortAfterSeekSeconds;
    if (seek && (state.missed || !state.landed || endsShort)) {
        *missed = true;
        return std::nullopt;
    }
    scan.keyFrameSeconds = state.lastKey != kNoTime ? std::max(0.0, double(state.lastKey) / GST_SECOND) : 0.0;
    scan.videoFrames = state.frames;
    scan.videoEndSeconds = double(state.end) / GST_SECOND;
    scan.endOfData = end == 1;
    scan.reordered = state.reordered;
    return scan;
}

}  // namespace

std::optional<CutScan> ClipCutter::Probe(const std::string& source, std::string* error,
                                         std::shared_ptr<HeldSource>* held)
{
    if (!ensureGst()) {
        *error = "GStreamer could not be started.";
        return std::nullopt;
    }
    CutScan scan;
    std::unique_ptr<HeldSource> opened = openScan(source, 0, 0, &scan, error);
    if (!opened)
        return std::nullopt;
    // Only a source whose span a seek finds is worth holding.
    if (held && scan.hasVideo && indexed(source)) {
        ScanState& state = *opened->state;
        std::lock_guard lock(state.mutex);
        if (state.video) {
            opened->block = gst_pad_add_probe(
                state.video, GstPadProbeType(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER), holdVideo, nullptr,
                nullptr);
            opened->probed = scan;
            *held = std::move(opened);
        }
    }
    return scan;
}

std::optional<CutScan> ClipCutter::Scan(const std::shared_ptr<HeldSource>& held, const std::string& source,
                                        double fromSeconds, double untilSeconds, const Progress& progress,
                                        std::string* error)
{
    if (!held || held->source != source || fromSeconds < kSeekFromSeconds || !ensureGst())
        return Scan(source, fromSeconds, untilSeconds, progress, error);
    // The held pipeline serves one scan: its state is the scan's.
    auto taken = std::make_unique<HeldSource>();
    std::swap(taken->source, held->source);
    std::swap(taken->probed, held->probed);
    std::swap(taken->state, held->state);
    std::swap(taken->pipeline, held->pipeline);
    std::swap(taken->block, held->block);
    bool missed = false;
    auto scan = scanOnce(source, fromSeconds, untilSeconds, true, progress, error, &missed, std::move(taken));
    if (!missed)
        return scan;
    return scanOnce(source, fromSeconds, untilSeconds, false, progress, error, &missed);
}

std::optional<CutScan> ClipCutter::Scan(const std::string& source, double fromSeconds, double untilSeconds,
                                        const Progress& progress, std::string* error)
{
    if (!ensureGst()) {
        *error = "GStreamer could not be started.";
        return std::nullopt;
    }
    bool missed = false;
    if (fromSeconds >= kSeekFromSeconds && indexed(source)) {
        auto scan = scanOnce(source, fromSeconds, untilSeconds, true, progress, error, &missed);
        if (!missed)
            return scan;
    }
    return scanOnce(source, fromSeconds, untilSeconds, false, progress, error, &missed);
}

bool ClipCutter::Cut(const std::string& source, const CutScan& scan, double toSeconds, const std::string& outPath,
                     const Progress& progress, std::string* error, bool* cancelled)
{
    return Join({Part{source, scan, toSeconds}}, outPath, progress, error, cancelled);
}

std::string ClipCutter::WhyNotJoinable(const std::vector<std::string>& sources)
{
    if (sources.size() < 2)
        return {};
    if (!ensureGst())
        return "GStreamer could not be started";
    const std::string muxer = muxerFor(sources.front()) ? muxerFor(sources.front()) : "";
    std::vector<GstCapsRef> first;
    std::string why;
    if (!listStreams(sources.front(), &first, &why))
        return clause(why);
    for (std::size_t i = 1; i < sources.size(); ++i) {
        const char* other = muxerFor(sources[i]);
        if (!other || other != muxer)
            return "the recordings are kept in different containers";
        std::vector<GstCapsRef> streams;
        if (!listStreams(sources[i], &streams, &why))
            return clause(why);
        const std::vector<GstCaps*> a = mediaStreams(first);
        const std::vector<GstCaps*> b = mediaStreams(streams);
        if (a.size() != b.size())
            return "the recordings hold different numbers of streams (" + std::to_string(a.size()) + " and "
                + std::to_string(b.size()) + ")";
        for (std::size_t s = 0; s < a.size(); ++s)
            if (std::string difference = streamDifference(a[s], b[s]); !difference.empty())
                return difference;
    }
    return {};
}

bool ClipCutter::Join(const std::vector<Part>& parts, const std::string& outPath, const Progress& progress,
                      std::string* error, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (parts.empty()) {
        *error = "There is nothing to cut.";
        return false;
    }
    if (!ensureGst()) {
        *error = "GStreamer could not be started.";
        return false;
    }
    const char* muxerName = muxerFor(parts.front().source);
    if (!muxerName) {
        *error = "Only ASF, MP4, MOV, MKV and TS recordings can be cut.";
        return false;
    }

    // First the streams, so the muxer's pads exist before any data reaches it: as the first
    // source's scan met them, else from a preroll of their own. The sources are joinable, so the
    // first one's streams stand for all; pads are chosen by media type alone.
    std::vector<GstCapsRef> streams;
    for (const std::string& type : parts.front().scan.streamTypes)
        streams.emplace_back(type.empty() ? gst_caps_new_empty() : gst_caps_new_empty_simple(type.c_str()));
    if (streams.empty() && !listStreams(parts.front().source, &streams, error))
        return false;

    //   one source:      filesrc ! parsebin ─┬─ queue ─ [parser] ─┬─ muxer ! filesink
    //                                        └─ queue ────────────┘
    //
    //   several sources: filesrc ! parsebin ── queue ─┐
    //                    filesrc ! parsebin ── queue ─┴ concat ─ [parser] ─ muxer ! filesink
    //                    (and a concat like it for the sound)
    //
    // concat passes its inputs on one after the other; each source's probes have moved its
    // buffers onto the clip's one time line already, so concat keeps the times (adjust-base off).
    GstPipelineRef pipeline(gst_pipeline_new(nullptr));
    GstElement* muxer = makeElement(muxerName);
    GstElement* sink = makeElement("filesink");
    if (!muxer || !sink) {
        if (muxer)
            gst_object_unref(muxer);
        if (sink)
            gst_object_unref(sink);
        *error = std::string("GStreamer's ") + muxerName + " is missing (install gstreamer1.0-plugins-bad or -good).";
        return false;
    }
    g_object_set(sink, "location", outPath.c_str(), "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), muxer, sink, nullptr);
    gst_element_link(muxer, sink);

    CutState state;
    state.pipeline = pipeline.get();
    gint64 clipOffset = 0;
    double total = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto part = std::make_unique<CutPart>();
        part->index = int(i);
        part->cut = &state;
        part->keyFrame = gint64(clockTime(parts[i].scan.keyFrameSeconds));
        part->to = gint64(clockTime(parts[i].toSeconds));
        part->reordered = parts[i].scan.reordered;
        part->clipOffset = clipOffset;
        clipOffset += std::max<gint64>(0, part->to - part->keyFrame);
        total += std::max(0.0, parts[i].toSeconds - parts[i].scan.keyFrameSeconds);
        state.parts.push_back(std::move(part));
    }
    for (const GstCapsRef& caps : streams) {
        if (!isVideo(caps.get()) && !isAudio(caps.get()))
            continue;
        GstPad* muxPad = requestPad(muxer, caps.get());
        if (!muxPad)
            continue;
        // H.264/H.265 pass a parser, which converts avc/byte-stream as the container needs.
        GstPad* input = muxPad;
        if (const char* converter = converterFor(caps.get())) {
            if (GstElement* parser = makeElement(converter)) {
                gst_bin_add(GST_BIN(pipeline.get()), parser);
                GstRef<GstPad> parserSrc(gst_element_get_static_pad(parser, "src"));
                gst_pad_link(parserSrc.get(), muxPad);
                GstRef<GstPad> parserSink(gst_element_get_static_pad(parser, "sink"));
                input = parserSink.get();  // owned by the parser
            }
        }
        CutSlot slot;
        slot.mediaType = mediaTypeName(caps.get());
        if (parts.size() == 1) {
            slot.inputs.push_back(input);
        } else {
            GstElement* concat = makeElement("concat");
            if (!concat) {
                *error = "GStreamer's concat is missing (install gstreamer1.0 core elements).";
                return false;
            }
            g_object_set(concat, "adjust-base", FALSE, nullptr);
            gst_bin_add(GST_BIN(pipeline.get()), concat);
            GstRef<GstPad> concatSrc(gst_element_get_static_pad(concat, "src"));
            gst_pad_link(concatSrc.get(), input);
            for (std::size_t i = 0; i < parts.size(); ++i) {
                GstPad* pad = gst_element_request_pad_simple(concat, "sink_%u");
                gst_object_unref(pad);  // the element keeps its own reference
                slot.inputs.push_back(pad);
            }
        }
        slot.taken.assign(parts.size(), false);
        state.slots.push_back(std::move(slot));
    }
    if (state.slots.empty()) {
        *error = std::string("The recording's streams cannot be written by ") + muxerName + ".";
        return false;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        GstElement* src = makeElement("filesrc");
        GstElement* parse = makeElement("parsebin");
        if (!src || !parse) {
            if (src)
                gst_object_unref(src);
            if (parse)
                gst_object_unref(parse);
            *error = "GStreamer's parsebin is missing (install gstreamer1.0-plugins-base).";
            return false;
        }
        g_object_set(src, "location", parts[i].source.c_str(), nullptr);
        gst_bin_add_many(GST_BIN(pipeline.get()), src, parse, nullptr);
        gst_element_link(src, parse);
        g_signal_connect(parse, "pad-added", G_CALLBACK(cutPadAdded), state.parts[i].get());
    }

    std::string why;
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const double span = std::max(1e-3, total);
    const int end = runBus(pipeline.get(), {},
                           [&] {
                               if (!progress)
                                   return true;
                               const double done = double(state.position.load()) / GST_SECOND;
                               return progress(std::clamp(done / span, 0.0, 1.0));
                           },
                           &why);
    // Requested pads nobody linked would keep the muxer waiting; they go with the pipeline.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (end == -2) {
        if (cancelled)
            *cancelled = true;
        *error = "Cancelled.";
        return false;
    }
    if (end != 1) {
        *error = "The clip could not be cut: " + clause(why) + ".";
        return false;
    }
    if (std::string(muxerName) == "asfmux" && NormalizeAsfPacketLengths(outPath) < 0) {
        *error = "The cut ASF file could not be completed.";
        return false;
    }
    return true;
}
