// Arbitrary bytes as an SEI unit (the header byte forced to SEI) and as the
// car's protocol-buffer message on its own.

#include "seimessage.h"
#include "seireader.h"
#include "trackpromises.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace trackpromises;
    const ExactBytes nal(data, size, "\x06");
    TimedTrack track;
    SeiReader::ParseNal(nal.view(), 0.0, track);
    Check(track, Order::ByTime, "SEI unit");
    SeiMessage message;
    SeiMessage::Decode(std::string_view(reinterpret_cast<const char*>(data), size), message);
    return 0;
}
