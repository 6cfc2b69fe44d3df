#pragma once

// What an export ends with, shared by the clip and the still exports.
// Exit codes, as kestrelexport returns them.
inline constexpr int kClipExportOk = 0;
inline constexpr int kClipExportBadRequest = 1;  // bad span, event or destination
inline constexpr int kClipExportMissing = 2;     // the recording (or its log) is missing or unreadable
inline constexpr int kClipExportFailed = 3;      // the cut or a write failed; nothing was kept
inline constexpr int kClipExportCancelled = 4;   // the callback cancelled; nothing was kept
