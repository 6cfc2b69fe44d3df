#pragma once
// The tests' view of a playback session's engines, which its public face keeps
// to itself: the lead, a camera's engine, the cameras' group and the capture
// opened ahead. Tests only.
#include "cdxgraph.h"
#include "channelgroup.h"
#include "playbacksession.h"
#include "preparedengine.h"

class SessionProbe {
public:
    static CDXGraph* Lead(const PlaybackSession& session) { return session.m_capture.Lead(); }
    // The engine of a camera (0 is the lead); null outside.
    static CDXGraph* Engine(const PlaybackSession& session, int channel) { return session.m_capture.Engine(channel); }
    static const ChannelGroup& Channels(const PlaybackSession& session) { return session.m_capture.Channels(); }
    static const PreparedEngine& Prepared(const PlaybackSession& session) { return session.m_handOver.Prepared(); }
    static void DiscardPrepared(PlaybackSession& session) { session.m_handOver.Discard(); }
};
