/*
 * Checks the player's key table in both directions: kPresses lists each combination a user can
 * press with the command CommandForKey must return for it, and a second test walks
 * PlayerKeyBindings and requires every binding to appear among those rows, so the table and this
 * test cannot drift apart. Other tests require unbound combinations to give 0 and no combination
 * to be bound twice. They also check which bindings carry the list and slider keep flags, and that
 * the help lines hold as many keys as there are bindings, with each action on a single line.
 */
#include "keytable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace {

using namespace PlayerKeyCommand;

// The combination includes its modifiers, so several rows may name the same command when keyboards
// send one physical key in different ways, as the Shift, keypad and X11 brace rows below do.
struct Press {
    QKeyCombination keys;
    int command;
};

// Every key of the table, as a user presses it, and the command it gives.
const Press kPresses[] = {
    {QKeyCombination(Qt::Key_Space), kPlayPause},
    {QKeyCombination(Qt::Key_Left), 1004},
    {QKeyCombination(Qt::Key_Right), 1008},
    {QKeyCombination(Qt::ShiftModifier, Qt::Key_Left), kLongSkipBack},
    {QKeyCombination(Qt::ShiftModifier, Qt::Key_Right), kLongSkipForward},
    {QKeyCombination(Qt::Key_Comma), 1003},
    {QKeyCombination(Qt::Key_Period), 1009},
    {QKeyCombination(Qt::Key_Home), 1002},
    {QKeyCombination(Qt::Key_End), 1010},
    {QKeyCombination(Qt::Key_F), kToggleFullScreen},
    {QKeyCombination(Qt::Key_M), kToggleMute},
    {QKeyCombination(Qt::Key_Up), kVolumeUp},
    {QKeyCombination(Qt::Key_Down), kVolumeDown},
    {QKeyCombination(Qt::Key_Plus), kVolumeUp},
    {QKeyCombination(Qt::Key_Minus), kVolumeDown},
    {QKeyCombination(Qt::Key_N), kNextRecording},
    {QKeyCombination(Qt::Key_P), kPreviousRecording},
    {QKeyCombination(Qt::Key_PageDown), kNextEvent},
    {QKeyCombination(Qt::Key_PageUp), kPreviousEvent},
    {QKeyCombination(Qt::Key_C), kToggleContinuousPlay},
    {QKeyCombination(Qt::Key_BracketRight), kFasterRate},
    {QKeyCombination(Qt::Key_BracketLeft), kSlowerRate},
    {QKeyCombination(Qt::Key_Backspace), kNormalRate},
    {QKeyCombination(Qt::AltModifier, Qt::Key_BracketLeft), kTrackEarlier},
    {QKeyCombination(Qt::AltModifier, Qt::Key_BracketRight), kTrackLater},
    {QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_BracketLeft), kTrackTenthEarlier},
    {QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_BracketRight), kTrackTenthLater},
    // An X11 keyboard sends Shift+Alt+[ as the brace its key carries.
    {QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_BraceLeft), kTrackTenthEarlier},
    {QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_BraceRight), kTrackTenthLater},
    {QKeyCombination(Qt::Key_I), kSetClipIn},
    {QKeyCombination(Qt::Key_O), kSetClipOut},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_E), kExportClip},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_O), 1011},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_L), kLoadFolder},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_S), 1013},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_P), 1014},
    {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S), kSaveCameraFrames},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Equal), kZoomIn},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Plus), kZoomIn},
    // Alt+Shift+= arrives as Alt with the "+" the key carries.
    {QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Plus), kZoomIn},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Minus), kZoomOut},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Backspace), kZoomReset},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Left), kPanLeft},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Right), kPanRight},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Up), kPanUp},
    {QKeyCombination(Qt::AltModifier, Qt::Key_Down), kPanDown},
    {QKeyCombination(Qt::AltModifier, Qt::Key_P), kTogglePixels},
    {QKeyCombination(Qt::AltModifier, Qt::Key_S), kStillFromFrames},
    {QKeyCombination(Qt::Key_B), kDropMark},
    {QKeyCombination(Qt::ShiftModifier, Qt::Key_B), kShowMarks},
    {QKeyCombination(Qt::Key_Asterisk), kToggleStar},
    // "*" is Shift with 8 on most keyboards, and on the keypad.
    {QKeyCombination(Qt::ShiftModifier, Qt::Key_Asterisk), kToggleStar},
    {QKeyCombination(Qt::KeypadModifier, Qt::Key_Asterisk), kToggleStar},
    {QKeyCombination(Qt::Key_V), kCycleCameraLayout},
    {QKeyCombination(Qt::Key_H), kMirrorRearCamera},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_Q), 1038},
    {QKeyCombination(Qt::Key_F1), kShowKeys},
    {QKeyCombination(Qt::Key_Question), kShowKeys},
    // As keyboards send them: "?" and "+" with Shift held, the keypad's + and −.
    {QKeyCombination(Qt::ShiftModifier, Qt::Key_Question), kShowKeys},
    {QKeyCombination(Qt::ShiftModifier, Qt::Key_Plus), kVolumeUp},
    {QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus), kVolumeUp},
    {QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus), kVolumeDown},
};

// Forward direction: every row must resolve to its own command; the combination is streamed as its
// combined integer so a failing row can be identified in the output.
TEST(KeyTable, EveryKeyGivesItsCommand)
{
    for (const Press& press : kPresses)
        EXPECT_EQ(CommandForKey(press.keys), press.command) << press.keys.toCombined();
}

// Reverse direction: a binding with no matching row in kPresses fails, so a new binding cannot go
// untested.
TEST(KeyTable, EveryBindingIsPressedInTheTableAbove)
{
    // A binding added without a row above fails here, so the test keeps up.
    for (const PlayerKeyBinding& binding : PlayerKeyBindings()) {
        // The flag accumulates with || over the whole table, so a single matching row is enough
        // and later rows cannot clear it.
        bool pressed = false;
        for (const Press& press : kPresses)
            pressed = pressed || press.keys == binding.keys;
        EXPECT_TRUE(pressed) << binding.keys.toCombined();
    }
}

// Modifiers are part of the key: adding Control, Shift or Alt to a bound key, or pressing a key
// with no binding, must give 0, the value CommandForKey returns when nothing matches.
TEST(KeyTable, ModifiersMakeOtherKeys)
{
    // Each entry is a near miss of a bound combination, e.g. Shift+N while plain N is bound, or
    // Control+Alt+] while Alt+] and Shift+Alt+] are bound.
    const QKeyCombination unbound[] = {
        QKeyCombination(Qt::ControlModifier, Qt::Key_Space),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_N),  // a letter with Shift is not the letter
        QKeyCombination(Qt::AltModifier, Qt::Key_F),
        QKeyCombination(Qt::ControlModifier, Qt::Key_Left),
        QKeyCombination(Qt::ControlModifier, Qt::Key_F1),
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_O),
        QKeyCombination(Qt::Key_Escape),  // the window's own: cancel
        QKeyCombination(Qt::Key_Return),
        QKeyCombination(Qt::Key_X),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_BraceLeft),  // "{" alone is not a rate step
        QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_BracketRight),
    };
    for (QKeyCombination keys : unbound)
        EXPECT_EQ(CommandForKey(keys), 0) << keys.toCombined();
}

// toCombined packs key and modifiers into one int, so insert reporting false means two bindings
// share the same key with the same modifiers.
TEST(KeyTable, NoKeyIsBoundTwice)
{
    std::set<int> seen;
    for (const PlayerKeyBinding& binding : PlayerKeyBindings())
        EXPECT_TRUE(seen.insert(binding.keys.toCombined()).second) << binding.keys.toCombined();
}

// The list flag must be set exactly on unmodified Up, Down, PageUp and PageDown, and the slider
// flag on those plus unmodified Left, Right, Home and End; every other binding, including these
// keys with a modifier, must carry neither flag.
TEST(KeyTable, ListAndSliderKeepOnlyTheirMovingKeys)
{
    for (const PlayerKeyBinding& binding : PlayerKeyBindings()) {
        const Qt::Key key = binding.keys.key();
        const bool plain = binding.keys.keyboardModifiers() == Qt::NoModifier;
        const bool listMoves = plain && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp
                                         || key == Qt::Key_PageDown);
        // sliderSteps includes listMoves, so plain PageDown, for example, must carry both bits
        // while plain Home carries only the slider bit.
        const bool sliderSteps = listMoves || (plain && (key == Qt::Key_Left || key == Qt::Key_Right
                                                         || key == Qt::Key_Home || key == Qt::Key_End));
        EXPECT_EQ((binding.keptBy & kListKeeps) != 0, listMoves) << key;
        EXPECT_EQ((binding.keptBy & kSliderKeeps) != 0, sliderSteps) << key;
    }
}

TEST(KeyTable, HelpLinesGroupTheKeysOfOneAction)
{
    const std::vector<PlayerKeyHelpLine> lines = PlayerKeyHelpLines();
    std::size_t keys = 0;
    for (const PlayerKeyHelpLine& line : lines) {
        ASSERT_NE(line.action, nullptr);
        EXPECT_GT(std::strlen(line.action), 0u);
        keys += line.keys.size();
    }
    // The keys of all lines added up must equal the number of bindings, so no line can drop or add
    // a key without failing here.
    EXPECT_EQ(keys, PlayerKeyBindings().size());
    // No action is split over two lines.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            EXPECT_STRNE(lines[i].action, lines[j].action);
    }
    // Finds the line whose first key is plain Up and requires it to list exactly Up, Down, + and −
    // in that order, so all four volume keys share one line.
    const auto volume = std::find_if(lines.begin(), lines.end(),
                                     [](const PlayerKeyHelpLine& l) { return l.keys.front() == QKeyCombination(Qt::Key_Up); });
    ASSERT_NE(volume, lines.end());
    EXPECT_EQ(volume->keys, (std::vector<QKeyCombination>{QKeyCombination(Qt::Key_Up), QKeyCombination(Qt::Key_Down),
                                                             QKeyCombination(Qt::Key_Plus), QKeyCombination(Qt::Key_Minus)}));
}

}  // namespace
