#pragma once
// Counts the live GStreamer objects of the test process by type name, through
// GStreamer's tracing hooks: an object made and never finalised shows as one
// more of its type. Buses and buffer pools each hold a pair of descriptors, so
// one that is never finalised is a descriptor leak as well.
// Include in one translation unit only (it defines a GObject type). Call
// Instance() after gst_init and before the objects to count are made.
#include <gst/gst.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <mutex>
#include <utility>

struct ObjectCensusTracer {
    GstTracer parent;
};
struct ObjectCensusTracerClass {
    GstTracerClass parentClass;
};
G_DEFINE_TYPE(ObjectCensusTracer, object_census_tracer, GST_TYPE_TRACER)
static void object_census_tracer_class_init(ObjectCensusTracerClass*) {}
static void object_census_tracer_init(ObjectCensusTracer*) {}

class GstObjectCensus {
public:
    static GstObjectCensus& Instance()
    {
        static GstObjectCensus census;
        return census;
    }

    // Live objects per type name ("GstBus", "GstVideoBufferPool", ...).
    QMap<QString, int> Live()
    {
        std::lock_guard lock(m_mutex);
        return m_live;
    }

    // The types of which more live now than in before, with both counts.
    static QStringList Grown(const QMap<QString, int>& before, const QMap<QString, int>& now)
    {
        QStringList grown;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (it.value() > before.value(it.key()))
                grown << QStringLiteral("%1 %2 -> %3").arg(it.key()).arg(before.value(it.key())).arg(it.value());
        return grown;
    }

    // A stopped pipeline's last objects may be finalised on a streaming thread a
    // moment after it is gone (a task is let go just after it is joined): the
    // census to compare with is taken once it stands still for a quarter second
    // (5 s at most), and a leak is what stays once that moment is reached again.
    QMap<QString, int> Settled()
    {
        QMap<QString, int> live = Live();
        QTest::qWaitFor([&] {
            QTest::qWait(250);
            const QMap<QString, int> now = Live();
            return std::exchange(live, now) == now;
        }, 5000);
        return live;
    }
    // What has grown since before once it had 5 s to go (and alsoDone holds).
    QStringList GrownAfterSettling(const QMap<QString, int>& before, const std::function<bool()>& alsoDone = {})
    {
        QStringList grown;
        QTest::qWaitFor([&] {
            grown = Grown(before, Live());
            return grown.isEmpty() && (!alsoDone || alsoDone());
        }, 5000);
        return grown;
    }

private:
    GstObjectCensus()
    {
        m_tracer = GST_TRACER(g_object_new(object_census_tracer_get_type(), nullptr));
        gst_tracing_register_hook(m_tracer, "object-created", G_CALLBACK(&GstObjectCensus::OnCreated));
        gst_tracing_register_hook(m_tracer, "object-destroyed", G_CALLBACK(&GstObjectCensus::OnDestroyed));
    }

    static void OnCreated(GstTracer*, guint64, GstObject* object)
    {
        GstObjectCensus& self = Instance();
        const QString type = QString::fromLatin1(G_OBJECT_TYPE_NAME(object));
        std::lock_guard lock(self.m_mutex);
        ++self.m_live[type];
        self.m_types.insert(object, type);
    }
    static void OnDestroyed(GstTracer*, guint64, GstObject* object)
    {
        GstObjectCensus& self = Instance();
        std::lock_guard lock(self.m_mutex);
        // Objects made before the census began are not counted either way.
        const auto it = self.m_types.find(object);
        if (it == self.m_types.end())
            return;
        if (--self.m_live[it.value()] == 0)
            self.m_live.remove(it.value());
        self.m_types.erase(it);
    }

    GstTracer* m_tracer = nullptr;
    std::mutex m_mutex;
    QMap<QString, int> m_live;
    QMap<const void*, QString> m_types;
};
