#pragma once
// Program-wide playback values of the main window and its playback session.
// All of them live on the user-interface thread; nothing else touches them.

// Position-slider value that the playback controller set last (0..1000). A
// slider value that differs from it on a display tick is a user seek.
inline int LastSliderPosition = 0;

// The video is shown full screen.
inline bool FullScreenActive = false;
