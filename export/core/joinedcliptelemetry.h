#pragma once
// The telemetry of the recordings a span runs through, on the span's one time line (SpanTimeLine):
// each recording's samples and events moved by its start, and the clip's span written as one
// camera log (each recording's records byte for byte, one after the other), GPX and CSV that run
// on across the boundaries. A camera log is written when every recording of the span has one;
// otherwise the route files are made of the samples. Borrows the recordings' telemetry, which
// the export's job owns; the job's thread.

#include "cliptelemetry.h"

#include <vector>

class JoinedClipTelemetry : public ClipTelemetry {
public:
    struct Part {
        const ClipTelemetry* telemetry = nullptr;  // none for a recording without
        double startSeconds = 0;                   // on the span's time line
        double durationSeconds = 0;
    };
    explicit JoinedClipTelemetry(std::vector<Part> parts);

    QList<QByteArray> SourceFiles() const override;
    std::vector<ClipSample> Samples(double durationSeconds) const override;
    std::vector<ClipEvent> Events(double durationSeconds, const GSensorLimits& limits) const override;
    bool WriteSpan(double cutStartSeconds, double clipSeconds, double durationSeconds, const QByteArray& baseName,
                   const ClipFileWriter& write, QList<QByteArray>* names, std::string* error) const override;

private:
    std::vector<Part> m_parts;
};
