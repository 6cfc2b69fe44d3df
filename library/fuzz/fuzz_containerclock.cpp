// Any bytes read as a recording's container give no creation time or one after
// 1970, no duration or a finite positive one, and never make the readers
// (MP4, ASF, Matroska, MPEG-TS) run past them.
#include "containerclock.h"

#include <QBuffer>
#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        return 0;
    const std::optional<qint64> created = ContainerCreationSeconds(device);
    if (created && *created <= 0)
        std::abort();
    const ContainerTimes times = ReadContainerTimes(device);
    if (times.creationSeconds && *times.creationSeconds <= 0)
        std::abort();
    if (times.durationSeconds && !(std::isfinite(*times.durationSeconds) && *times.durationSeconds > 0))
        std::abort();
    return 0;
}
