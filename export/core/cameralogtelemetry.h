#pragma once
// The camera's own telemetry log (".LOG" beside the video) as clip telemetry: read by the
// player's reader, its passes spread over the video as the player spreads them (SampleSeconds),
// and a clip's log cut from it record by record, byte for byte. Owned by the export's job.

#include "cliptelemetry.h"
#include "telemetrylogtext.h"

#include <memory>

class CameraLogTelemetry : public ClipTelemetry {
public:
    // Reads the log at logPath (bytes). False, with errno telling why, when it cannot be read.
    bool Read(const QByteArray& logPath, int recordAsMile);
    // Whether the log holds a whole record at all.
    bool HoldsRecords() const { return m_parse.wholeRecords > 0; }

    QList<QByteArray> SourceFiles() const override { return {m_path}; }
    std::vector<ClipSample> Samples(double durationSeconds) const override;
    std::vector<ClipEvent> Events(double durationSeconds, const GSensorLimits& limits) const override;
    bool WriteSpan(double cutStartSeconds, double clipSeconds, double durationSeconds, const QByteArray& baseName,
                   const ClipFileWriter& write, QList<QByteArray>* names, std::string* error) const override;

    // The records a clip shows of [fromSeconds, toSeconds] of the recording, byte for byte, as a log
    // of their own: from the pass the recording shows at fromSeconds, as many passes as the share
    // lasts at the recording's rate (one fewer where the clip ends, clipEnds). A clip joined from
    // several recordings has their shares one after the other, so at one rate its player shows at
    // each moment the record the recording shows there. Empty when the share holds none.
    std::string SpanRecords(double fromSeconds, double toSeconds, double durationSeconds, bool clipEnds) const;
    // A clip's log and the GPX and CSV read from it, as baseName plus their extension.
    static bool WriteLogFiles(const std::string& log, const QByteArray& baseName, const ClipFileWriter& write,
                              QList<QByteArray>* names, std::string* error);

private:
    QByteArray m_path;
    int m_recordAsMile = 1;
    std::unique_ptr<TelemetryTrack> m_track = std::make_unique<TelemetryTrack>();
    TelemetryParseReport m_parse;
    TelemetryLogText m_text;
    int m_records = 0;  // passes that hold a record (the empty pass after a final line break left out)
};
