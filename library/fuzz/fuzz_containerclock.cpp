// Any bytes read as an MP4 give no creation time or one after 1970, and never
// make the reader run past them.
#include "containerclock.h"

#include <QBuffer>
#include <QByteArray>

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
    return 0;
}
