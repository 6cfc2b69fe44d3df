#include "cliptelemetry.h"

#include "cameralogtelemetry.h"
#include "filebytes.h"
#include "filenamecodec.h"
#include "telemetrylogpath.h"
#include "timedcliptelemetry.h"

#include <cerrno>
#include <unistd.h>

// The sources a recording's telemetry may come from, in the order they are tried.
std::unique_ptr<ClipTelemetry> OpenClipTelemetry(const QByteArray& recording, int recordAsMile, std::string* error,
                                                 const std::function<bool()>& cancelled, bool* exiftoolTimedOut)
{
    const QByteArray logPath = EncodeFileName(TelemetryLogPath(DecodeFileName(recording)));
    // Without the camera's log, what the player shows instead: a sidecar, else the recording's own.
    if (::access(logPath.constData(), F_OK) != 0 && errno == ENOENT)
        return TimedClipTelemetry::Open(recording, cancelled, exiftoolTimedOut);
    auto log = std::make_unique<CameraLogTelemetry>();
    if (!log->Read(logPath, recordAsMile)) {
        *error = "The telemetry log " + logPath.toStdString() + " cannot be read: " + filebytes::Reason(errno) + ".";
        return nullptr;
    }
    // A log without a single whole record (zeros after a power loss) has no telemetry to show.
    if (!log->HoldsRecords())
        return nullptr;
    return log;
}
