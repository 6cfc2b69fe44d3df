/*
 * Holds the player's key bindings as compile-time tables and finds the command for a key press.
 * BindingForKey normalises a press by dropping the keypad modifier, mapping shifted braces back to
 * brackets and dropping Shift from punctuation, and it searches the table with each form in turn.
 * CommandForKey builds on it. ReviewCommandForKey first consults the review's own small table,
 * then lets through only the player's moving commands. PlayerKeyHelpLines groups adjacent bindings
 * that share an action text, so the table's order is also the order of the help.
 */
#include "keytable.h"

#include "playerids.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
using namespace PlayerKeyCommand;
// The design's command numbers the keys share with the buttons.
using namespace PlayerId;

constexpr Qt::KeyboardModifiers kPlain = Qt::NoModifier;
// Used by Up/Down and Page Up/Down, which a focused record list or position slider keeps for
// itself.
constexpr unsigned kBoth = kListKeeps | kSliderKeeps;

constexpr QKeyCombination Plain(Qt::Key key)
{
    return QKeyCombination(kPlain, key);
}

constexpr QKeyCombination With(Qt::Modifier modifier, Qt::Key key)
{
    return QKeyCombination(modifier, key);
}

constexpr QKeyCombination ShiftAlt(Qt::Key key)
{
    return QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, key);
}

// Texts are English here; the overlay passes them through the translator.
constexpr std::array kBindings{
    PlayerKeyBinding{Plain(Qt::Key_Space), kPlayPause, kNoKeeper, "Play / pause"},
    PlayerKeyBinding{Plain(Qt::Key_Left), kSkipBack, kSliderKeeps, "3 s back / forward"},
    PlayerKeyBinding{Plain(Qt::Key_Right), kSkipForward, kSliderKeeps, "3 s back / forward"},
    PlayerKeyBinding{With(Qt::SHIFT, Qt::Key_Left), kLongSkipBack, kNoKeeper, "30 s back / forward"},
    PlayerKeyBinding{With(Qt::SHIFT, Qt::Key_Right), kLongSkipForward, kNoKeeper, "30 s back / forward"},
    PlayerKeyBinding{Plain(Qt::Key_Comma), kFrameBack, kNoKeeper, "One frame back / forward"},
    PlayerKeyBinding{Plain(Qt::Key_Period), kFrameForward, kNoKeeper, "One frame back / forward"},
    PlayerKeyBinding{Plain(Qt::Key_Home), kToStart, kSliderKeeps, "Start / end of the recording"},
    PlayerKeyBinding{Plain(Qt::Key_End), kToEnd, kSliderKeeps, "Start / end of the recording"},
    PlayerKeyBinding{Plain(Qt::Key_F), kToggleFullScreen, kNoKeeper, "Full screen (Esc leaves it)"},
    PlayerKeyBinding{Plain(Qt::Key_M), kToggleMute, kNoKeeper, "Sound off / on"},
    PlayerKeyBinding{Plain(Qt::Key_Up), kVolumeUp, kBoth, "Volume up / down"},
    PlayerKeyBinding{Plain(Qt::Key_Down), kVolumeDown, kBoth, "Volume up / down"},
    PlayerKeyBinding{Plain(Qt::Key_Plus), kVolumeUp, kNoKeeper, "Volume up / down"},
    PlayerKeyBinding{Plain(Qt::Key_Minus), kVolumeDown, kNoKeeper, "Volume up / down"},
    PlayerKeyBinding{Plain(Qt::Key_N), kNextRecording, kNoKeeper, "Next / previous recording"},
    PlayerKeyBinding{Plain(Qt::Key_P), kPreviousRecording, kNoKeeper, "Next / previous recording"},
    PlayerKeyBinding{Plain(Qt::Key_PageDown), kNextEvent, kBoth, "Next / previous G-sensor event"},
    PlayerKeyBinding{Plain(Qt::Key_PageUp), kPreviousEvent, kBoth, "Next / previous G-sensor event"},
    PlayerKeyBinding{Plain(Qt::Key_C), kToggleContinuousPlay, kNoKeeper, "Continuous play on / off"},
    PlayerKeyBinding{Plain(Qt::Key_BracketRight), kFasterRate, kNoKeeper, "Faster / slower"},
    PlayerKeyBinding{Plain(Qt::Key_BracketLeft), kSlowerRate, kNoKeeper, "Faster / slower"},
    PlayerKeyBinding{Plain(Qt::Key_Backspace), kNormalRate, kNoKeeper, "Normal speed"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_BracketLeft), kTrackEarlier, kNoKeeper, "Added GPS track 1 s earlier / later"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_BracketRight), kTrackLater, kNoKeeper, "Added GPS track 1 s earlier / later"},
    PlayerKeyBinding{ShiftAlt(Qt::Key_BracketLeft), kTrackTenthEarlier, kNoKeeper, "Added GPS track 0.1 s earlier / later"},
    PlayerKeyBinding{ShiftAlt(Qt::Key_BracketRight), kTrackTenthLater, kNoKeeper, "Added GPS track 0.1 s earlier / later"},
    PlayerKeyBinding{With(Qt::CTRL, Qt::Key_O), kOpenFile, kNoKeeper, "Open recordings"},
    PlayerKeyBinding{With(Qt::CTRL, Qt::Key_L), kLoadFolder, kNoKeeper, "Load a folder"},
    PlayerKeyBinding{With(Qt::CTRL, Qt::Key_S), kSnapshot, kNoKeeper, "Save the frame (snapshot)"},
    PlayerKeyBinding{With(Qt::CTRL, Qt::Key_P), kPrint, kNoKeeper, "Print the frame"},
    PlayerKeyBinding{QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S), kSaveCameraFrames, kNoKeeper,
                     "Save each camera's frame"},
    PlayerKeyBinding{Plain(Qt::Key_V), kCycleCameraLayout, kNoKeeper, "Layout of the cameras"},
    PlayerKeyBinding{Plain(Qt::Key_H), kMirrorRearCamera, kNoKeeper, "Rear camera mirrored / as recorded"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_Equal), kZoomIn, kNoKeeper, "Zoom the picture in / out"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_Plus), kZoomIn, kNoKeeper, "Zoom the picture in / out"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_Minus), kZoomOut, kNoKeeper, "Zoom the picture in / out"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_Backspace), kZoomReset, kNoKeeper, "Whole picture (zoom 1x)"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_Left), kPanLeft, kNoKeeper, "Move the zoomed view"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_Right), kPanRight, kNoKeeper, "Move the zoomed view"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_Up), kPanUp, kNoKeeper, "Move the zoomed view"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_Down), kPanDown, kNoKeeper, "Move the zoomed view"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_P), kTogglePixels, kNoKeeper, "Zoomed pixels as recorded / smoothed"},
    PlayerKeyBinding{With(Qt::ALT, Qt::Key_S), kStillFromFrames, kNoKeeper, "Still from several frames (drag a box)"},
    PlayerKeyBinding{Plain(Qt::Key_I), kSetClipIn, kNoKeeper, "Clip start / end here"},
    PlayerKeyBinding{Plain(Qt::Key_O), kSetClipOut, kNoKeeper, "Clip start / end here"},
    PlayerKeyBinding{With(Qt::CTRL, Qt::Key_E), kExportClip, kNoKeeper, "Export the clip"},
    PlayerKeyBinding{Plain(Qt::Key_B), kDropMark, kNoKeeper, "Mark this moment, with a note"},
    PlayerKeyBinding{With(Qt::SHIFT, Qt::Key_B), kShowMarks, kNoKeeper, "The drive's marks"},
    PlayerKeyBinding{Plain(Qt::Key_Asterisk), kToggleStar, kNoKeeper, "Star the drive / remove its star"},
    PlayerKeyBinding{Plain(Qt::Key_F1), kShowKeys, kNoKeeper, "Show / hide these keys"},
    PlayerKeyBinding{Plain(Qt::Key_Question), kShowKeys, kNoKeeper, "Show / hide these keys"},
    PlayerKeyBinding{With(Qt::CTRL, Qt::Key_Q), kClose, kNoKeeper, "Exit (asks first)"},
};

// Checked before the player's table in ReviewCommandForKey, so in the review B and Backspace give
// review commands even though the player's table binds them to a mark and to normal speed.
constexpr std::array kReviewBindings{
    PlayerKeyBinding{Plain(Qt::Key_Delete), kReviewRemoveBox, kNoKeeper, "Remove the chosen box"},
    PlayerKeyBinding{Plain(Qt::Key_Backspace), kReviewRemoveBox, kNoKeeper, "Remove the chosen box"},
    PlayerKeyBinding{Plain(Qt::Key_B), kReviewShowBlurred, kNoKeeper, "Show blurred / with boxes"},
    PlayerKeyBinding{Plain(Qt::Key_K), kReviewDrawKind, kNoKeeper, "Draw a face / a number plate"},
};

// The player's commands that move in a recording, which move in the review's span.
constexpr int kReviewMoves[] = {kPlayPause, kSkipBack, kSkipForward, kLongSkipBack, kLongSkipForward,
                                kFrameBack, kFrameForward, kToStart, kToEnd};

// Qt's key codes for printable characters equal their ASCII codes, so this range covers the
// symbols such as '?', '+' and '*'. It leaves out Space itself, digits and letters.
bool IsPunctuation(Qt::Key key)
{
    return key > Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(key >= Qt::Key_0 && key <= Qt::Key_9)
           && !(key >= Qt::Key_A && key <= Qt::Key_Z);
}

// A linear search that needs both the modifiers and the key to match exactly. The first match
// wins, so a later binding with the same combination would never be found.
const PlayerKeyBinding* Find(QKeyCombination keys)
{
    for (const PlayerKeyBinding& binding : kBindings) {
        if (binding.keys == keys)
            return &binding;
    }
    return nullptr;
}
}  // namespace

// The span views the static table, so it stays valid for the program's whole life.
std::span<const PlayerKeyBinding> PlayerKeyBindings()
{
    return kBindings;
}

const PlayerKeyBinding* BindingForKey(QKeyCombination pressed)
{
    // Dropping the keypad modifier lets the keypad '+' match Plain(Key_Plus) and the keypad arrows
    // match the arrow bindings.
    const Qt::KeyboardModifiers modifiers = pressed.keyboardModifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    const Qt::Key key = pressed.key();
    // The exact match comes first, so bindings that include Shift (Shift+B, Shift+Alt+[) are found
    // before Shift is relaxed below.
    if (const PlayerKeyBinding* exact = Find(QKeyCombination(modifiers, key)))
        return exact;
    // A shifted bracket may arrive as its brace. Example: Shift+Alt with Key_BraceLeft becomes
    // ShiftAlt(Key_BracketLeft), which gives kTrackTenthEarlier.
    if ((modifiers & Qt::ShiftModifier) && (key == Qt::Key_BraceLeft || key == Qt::Key_BraceRight)) {
        const Qt::Key bracket = key == Qt::Key_BraceLeft ? Qt::Key_BracketLeft : Qt::Key_BracketRight;
        if (const PlayerKeyBinding* shifted = Find(QKeyCombination(modifiers, bracket)))
            return shifted;
    }
    // Last, Shift is removed from a punctuation key while other modifiers stay: Shift+Key_Question
    // finds Plain(Key_Question), which gives kShowKeys. Letters never reach this step with Shift
    // dropped.
    if ((modifiers & Qt::ShiftModifier) && IsPunctuation(key))
        return Find(QKeyCombination(modifiers & ~Qt::KeyboardModifiers(Qt::ShiftModifier), key));
    return nullptr;
}

int CommandForKey(QKeyCombination pressed)
{
    const PlayerKeyBinding* binding = BindingForKey(pressed);
    // 0 means no command; no command number in either table is 0.
    return binding ? binding->command : 0;
}

std::vector<PlayerKeyHelpLine> PlayerKeyHelpLines()
{
    // Bindings with the same text share one line only when adjacent. The four volume keys (Up,
    // Down, Plus, Minus) stand together and so form one line. strcmp compares the texts, not the
    // pointers.
    std::vector<PlayerKeyHelpLine> lines;
    for (const PlayerKeyBinding& binding : kBindings) {
        if (lines.empty() || std::strcmp(lines.back().action, binding.action) != 0)
            lines.push_back({{}, binding.action});
        lines.back().keys.push_back(binding.keys);
    }
    return lines;
}

std::span<const PlayerKeyBinding> ReviewKeyBindings()
{
    return kReviewBindings;
}

// Review keys need an exact match with only the keypad modifier dropped; Shift is not relaxed
// here, unlike in BindingForKey.
int ReviewCommandForKey(QKeyCombination pressed)
{
    const Qt::KeyboardModifiers modifiers = pressed.keyboardModifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    for (const PlayerKeyBinding& binding : kReviewBindings)
        if (binding.keys == QKeyCombination(modifiers, pressed.key()))
            return binding.command;
    // Falls back to the player's table, keeping only the moving commands. Example: Left gives
    // kSkipBack, which is in kReviewMoves and is returned, while N or Ctrl+O give 0.
    const int command = CommandForKey(pressed);
    return std::find(std::begin(kReviewMoves), std::end(kReviewMoves), command) != std::end(kReviewMoves) ? command : 0;
}
