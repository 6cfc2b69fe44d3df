#pragma once
// Telemetry of Novatek-based cameras: "freeGPS " blocks (a "free" box whose
// payload starts "GPS "), one a second, listed by the movie box's "gps "
// index; without an index, the blocks among the top-level boxes, else those
// on the 32 KiB grid at the start of the media data where these cameras put
// them. Decodes the common record (its fields from byte 0x10), the A119S
// record (from byte 0x30), the big-endian "$S" records and the clear layouts
// of FreeGpsVariants; any other block
// (the encrypted and obfuscated variants) is skipped and counted, never guessed.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>
#include <vector>

class NovatekReader {
public:
    enum class Block { Decoded, Unknown };

    // Decodes one block (the whole box, from its size field) into samples
    // carrying no time yet; a record without a fix gives a sample with its
    // clock only. Unknown when the layout is none of these. Damaged records
    // (a sentence whose checksum fails) add to *damaged.
    static Block DecodeBlock(std::string_view block, std::vector<TimedSample>& samples, int* damaged = nullptr);

    // Reads the blocks of file into track (source Novatek), the n-th block of
    // the index at n seconds. False when the file holds no block.
    static bool Read(const Mp4File& file, TimedTrack& track);
};
