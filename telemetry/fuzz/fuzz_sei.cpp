// Arbitrary bytes as an SEI unit (the header byte forced to SEI) and as the
// car's protocol-buffer message on its own.

#include "seimessage.h"
#include "seireader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TimedTrack track;
    SeiReader::ParseNal("\x06" + bytes, 0.0, track);
    SeiMessage message;
    SeiMessage::Decode(bytes, message);
    return 0;
}
