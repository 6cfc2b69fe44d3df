#pragma once
// The playback rate the sinks of the test process play at, seen through
// GStreamer's tracing hooks without touching the player: each sink syncs its
// buffers by the rate of the last segment that reached it, so that rate, not
// a wall clock, tells how fast media time may run there. Streaming threads
// write, the test reads; a mutex guards both.
// Include in one translation unit only (it defines a GObject type).
#include <gst/gst.h>

#include <map>
#include <mutex>
#include <string>

struct SinkRateWatchTracer {
    GstTracer parent;
};
struct SinkRateWatchTracerClass {
    GstTracerClass parentClass;
};
G_DEFINE_TYPE(SinkRateWatchTracer, sink_rate_watch_tracer, GST_TYPE_TRACER)
static void sink_rate_watch_tracer_class_init(SinkRateWatchTracerClass*) {}
static void sink_rate_watch_tracer_init(SinkRateWatchTracer*) {}

class SinkRateWatch {
public:
    // Call after gst_init (any engine's Create does it).
    static SinkRateWatch& Instance()
    {
        static SinkRateWatch watch;
        return watch;
    }

    // Forgets the sinks seen so far (the engines of earlier tests).
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_rates.clear();
        m_segments = 0;
    }
    // Segments that reached a sink since Clear.
    int Segments()
    {
        std::lock_guard lock(m_mutex);
        return m_segments;
    }
    // "name rate, name rate" of every sink's last segment; empty before any.
    std::string Describe()
    {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (const auto& [name, rate] : m_rates)
            text += (text.empty() ? "" : ", ") + name + " " + std::to_string(rate);
        return text;
    }
    // Whether every sink's last segment plays at rate (and there was one).
    bool AllAt(double rate)
    {
        std::lock_guard lock(m_mutex);
        if (m_rates.empty())
            return false;
        for (const auto& entry : m_rates)
            if (entry.second != rate)
                return false;
        return true;
    }

private:
    SinkRateWatch()
    {
        m_tracer = GST_TRACER(g_object_new(sink_rate_watch_tracer_get_type(), nullptr));
        gst_tracing_register_hook(m_tracer, "pad-push-event-pre", G_CALLBACK(&SinkRateWatch::OnPushEvent));
    }

    static void OnPushEvent(GstTracer*, guint64, GstPad* pad, GstEvent* event)
    {
        if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT)
            return;
        GstPad* peer = gst_pad_get_peer(pad);
        if (!peer)
            return;
        GstObject* parent = gst_pad_get_parent(peer);
        if (parent && GST_IS_ELEMENT(parent) && GST_OBJECT_FLAG_IS_SET(parent, GST_ELEMENT_FLAG_SINK)
            && !GST_IS_BIN(parent)) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            gchar* name = gst_object_get_name(parent);
            SinkRateWatch& self = Instance();
            {
                std::lock_guard lock(self.m_mutex);
                self.m_rates[name ? name : "?"] = segment->rate * segment->applied_rate;
                ++self.m_segments;
            }
            g_free(name);
        }
        if (parent)
            gst_object_unref(parent);
        gst_object_unref(peer);
    }

    GstTracer* m_tracer = nullptr;
    std::mutex m_mutex;
    std::map<std::string, double> m_rates;
    int m_segments = 0;
};
