#pragma once
// Another camera's file, checked before the export does any work, as the front's is: a regular
// file (never a FIFO or a device, whose open could block), readable, of a container the cutter
// takes, with its movie box where the container has one (a recording cut short has none). A
// file reached through a link is read by the real path it points to, and only while that path
// lies on the card (the recording's folder, or the card its camera files mark), so a link can
// never bring a file from elsewhere into the evidence. Byte paths; plain POSIX calls; any thread.

#include "clipexport.h"

#include <QByteArray>

#include <string>

struct ChannelSource {
    std::string path;        // the file to cut, links resolved; empty when the camera is left out
    std::string linkedFrom;  // the name the capture lists, when a link led to path; else empty
    std::string note;        // one sentence: why the camera is left out, or the link it was read through
};

// channel's file checked against the card of the front recording (bytes, as given).
ChannelSource CheckChannelSource(const ClipExportChannel& channel, const QByteArray& frontRecording);
