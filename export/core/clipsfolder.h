#pragma once

#include <string>

// The folder a default export goes into ("Kestrelview clips" beside the user's Pictures), and
// the name of a clip of recording from..to ("REC0003_12.0-24.5"), both as bytes.
std::string DefaultClipsFolder();
std::string ClipName(const std::string& recording, double from, double to);
