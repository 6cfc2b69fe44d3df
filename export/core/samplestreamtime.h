#pragma once
// The moment a decoded sample shows, in seconds of its stream (the recording's time line the
// player's position and the export's spans use): its time stamp taken through its segment, so a
// container's start offset (an MP4 edit list, an ASF preroll) counts as the player counts it.
// The raw time stamp lies that offset away. Used by the export's decoding pipelines.

#include <gst/gst.h>

#include <optional>

inline std::optional<double> SampleStreamSeconds(GstSample* sample)
{
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return std::nullopt;
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (segment && segment->format == GST_FORMAT_TIME) {
        guint64 time = 0;
        const int sign = gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer), &time);
        if (sign != 0)
            return (sign > 0 ? 1.0 : -1.0) * double(time) / GST_SECOND;
    }
    return double(GST_BUFFER_PTS(buffer)) / GST_SECOND;
}
