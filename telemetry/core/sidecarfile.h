#pragma once
// Reading a small file beside a recording (a sidecar or a track the user
// chose) whole, safely: regular files only, never blocking on a FIFO, and
// never more than a bound that no real sidecar reaches.

#include <cstddef>
#include <string>

inline constexpr std::size_t kMaxSidecarBytes = 64u << 20;

// False (out empty) when path is missing, not a regular file, unreadable or
// larger than the bound.
bool ReadSidecarFile(const std::string& path, std::string& out);
