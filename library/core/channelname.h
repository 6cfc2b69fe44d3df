#pragma once
// What a recording's file name says about the camera that made it: current
// cameras record each channel of a drive (front, rear, interior, ...) into a
// file of its own, named after the drive's start with a mark for the channel.
// ParseChannelName knows the naming families of those cameras; the pairing
// (capturepairing.h) puts the channels of one capture together. Plain
// functions of a name, no file is read.
#include <QString>

#include <optional>

enum class ChannelRole {
    Front,
    Rear,
    Interior,
    Telephoto,
    Other,  // a further camera of a family that names it only by letter
    LeftRepeater,
    RightRepeater,
    LeftPillar,
    RightPillar,
};

struct ChannelName {
    ChannelRole role = ChannelRole::Front;
    // What two names must share to be channels of one capture: the family,
    // and what the family keeps the same across channels (the kind of
    // recording: normal, event, parking; the name's stem where it has no time).
    QString captureKey;
    // The start the name gives, as seconds of the camera's own clock counted
    // as if it were UTC (only differences count); absent for a name without
    // a date and time. Channels of one capture may be named up to a few
    // seconds apart.
    std::optional<qint64> startSeconds;
    // The family's mark for the kind of recording, upper case, as the name
    // gives it ("N", "E", "P" of one family, "NO", "LA", "EV" of another,
    // "FILE", "EMER" of a third); empty where the family has none or the
    // name leaves it out (recordingkind.h reads it).
    QString kindMark;
};

// The channel a file name (with or without folder and extension) names, or
// nothing for a name of no multi-channel family (the camera's own REC0001.asf).
std::optional<ChannelName> ParseChannelName(const QString& fileName);

// The short mark of a role in the list's Type column: "F", "R", "I", "T",
// "O", "LR", "RR", "LP", "RP".
QString ChannelRoleMark(ChannelRole role);
// The role's name in English, lower case, for file names ("front",
// "rear", "left-repeater", ...).
QString ChannelRoleWord(ChannelRole role);
