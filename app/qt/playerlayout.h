#pragma once
// The main window's layout as the design gives it: the pixel places of its
// children, the skin bitmaps of its buttons and the tooltips they carry. Only
// the window's own code applies these tables; they stay apart from it so they
// can be read against the design line by line.
#include "playerids.h"

#include <QPoint>

namespace PlayerLayout {
using namespace PlayerId;

// Pixel places in the main window's client area.
struct Place { int id; int x; int y; int width; int height; };
constexpr Place kPlaces[] = {
    {kPanelFrame, 670, 55, 316, 521},
    {kVideoArea, 50, 63, 605, 382},
    {kTelemetryPanel, 50, 464, 600, 95},
    {kPositionSlider, 50, 574, 608, 80},
    {kHelp, 907, 21, 24, 24},
    {kLanguage, 933, 29, 24, 24},
    {kMinimize, 957, 44, 24, 24},
    {kClose, 980, 64, 24, 24},
    {kTimeText, 198, 685, 153, 122},
    {kSpeedText, 492, 661, 32, 16},
    {kOpenFile, 571, 635, 50, 50},
    {kSnapshot, 664, 635, 50, 50},
    {kPrint, 757, 635, 50, 50},
    {kConfiguration, 850, 635, 50, 50},
    {kRecordTab, 672, 585, 150, 30},
    {kInformationTab, 832, 585, 150, 30},
    {kVolumeSlider, 661, 690, 152, 15},
};
constexpr int kTransportX = 128;
constexpr int kTransportStep = 35;
constexpr int kTransportY = 649;

// Radio buttons keep their template places, in dialog units.
constexpr int kKmhDu[4] = {292, 426, 27, 10};
constexpr int kMphDu[4] = {364, 426, 24, 10};

// Framework bitmap buttons: id, normal, pushed, focused, disabled. The tabs'
// focused image is their pushed one, so they take none: a tab looks pushed
// only while its panel is shown, wherever the keyboard focus is.
struct BitmapFaces { int id; int normal; int pushed; int focused; int disabled; };
constexpr BitmapFaces kBitmapButtons[] = {
    {kInformationTab, 136, 137, 0, 136},
    {kRecordTab, 138, 139, 0, 138},
    {kToStart, 174, 175, 0, 0},
    {kFrameBack, 170, 171, 0, 0},
    {kSkipBack, 178, 179, 0, 0},
    {kStop, 182, 181, 0, 0},
    {kPause, 166, 167, 0, 0},
    {kPlay, 168, 169, 0, 0},
    {kFrameForward, 172, 165, 0, 0},
    {kSkipForward, 180, 177, 0, 0},
    {kToEnd, 176, 173, 0, 0},
};

// Round buttons: id, region from, hover, normal, pressed.
struct RoundFaces { int id; int region; int hover; int normal; int pressed; };
constexpr RoundFaces kCommandButtons[] = {
    {kOpenFile, 150, 148, 150, 148},
    {kSnapshot, 145, 146, 145, 145},
    {kPrint, 141, 142, 141, 141},
    {kConfiguration, 149, 140, 149, 149},
};
// Small round buttons over the background, in the order they are set up.
constexpr RoundFaces kChromeButtons[] = {
    {kMinimize, 192, 193, 192, 193},
    {kLanguage, 206, 207, 206, 207},
    {kClose, 194, 195, 194, 195},
    {kHelp, 196, 191, 196, 191},
};

// Tooltips registered at set-up: control and text id.
constexpr int kTooltips[][2] = {
    {kHelp, 1}, {kClose, 3}, {kLanguage, 3}, {kMinimize, 2},
    {kToStart, 4}, {kFrameBack, 5}, {kSkipBack, 6}, {kStop, 7}, {kPause, 8}, {kPlay, 9},
    {kFrameForward, 11}, {kSkipForward, 10}, {kToEnd, 12},
    {kOpenFile, 13}, {kSnapshot, 14}, {kPrint, 15}, {kConfiguration, 16},
};

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 724;
constexpr int kWindowCorner = 40;
constexpr QPoint kGaugePlace(461, 628);

// The skin's tick row below the slider's groove: the event marks sit there, so
// the channel and thumb keep their looks.
// The drive bar: a thin strip between the G-sensor panel and the position
// slider's channel, as wide as the channel's line.
inline constexpr QRect kDriveBarPlace(57, 564, 584, 10);
constexpr int kMarkRowTop = 27;
constexpr int kMarkRowHeight = 8;

constexpr const Place& PlaceOf(int id)
{
    for (const Place& p : kPlaces) {
        if (p.id == id)
            return p;
    }
    return kPlaces[0];
}
}  // namespace PlayerLayout
