/*
 * Reads a whole sidecar into out through FileByteSource, clearing out first and refusing anything
 * above kMaxSidecarBytes.
 */
#include "sidecarfile.h"

#include "bytesource.h"

bool ReadSidecarFile(const std::string& path, std::string& out)
{
    out.clear();
    FileByteSource source;
    if (!source.open(path.c_str()) || source.size() > kMaxSidecarBytes)
        return false;
    return source.read(0, static_cast<std::size_t>(source.size()), out);
}
