#include "recordingkind.h"

#include "channelname.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

struct FolderKind {
    const char* name;  // lower case
    RecordingKind kind;
};

// Folders the cameras keep apart: locked events and parking recordings.
constexpr FolderKind kFolders[] = {
    {"ro", RecordingKind::Event},           // read-only, locked by an event
    {"event", RecordingKind::Event},
    {"events", RecordingKind::Event},
    {"evt_rec", RecordingKind::Event},
    {"emer", RecordingKind::Event},
    {"emergency", RecordingKind::Event},
    {"100event", RecordingKind::Event},
    {"101saved", RecordingKind::Event},     // kept by the driver's command
    {"104unsvd", RecordingKind::Driving},  // the loop, overwritten in turn
    {"locked", RecordingKind::Event},
    {"protect", RecordingKind::Event},
    {"protected", RecordingKind::Event},
    {"manual", RecordingKind::Event},
    {"manual_rec", RecordingKind::Event},
    {"savedclips", RecordingKind::Event},
    {"parking", RecordingKind::Parking},
    {"parking_rec", RecordingKind::Parking},
    {"park", RecordingKind::Parking},
    {"motion_rec", RecordingKind::Parking},  // motion seen while parked
    {"sentryclips", RecordingKind::Parking},
};

// Folders whose recordings lie one folder deeper, in a folder per event.
constexpr const char* kEventParents[] = {"savedclips", "sentryclips"};

// Folders of one camera inside a kind's folder (Event/Front, Parking/Back, Normal/F).
constexpr const char* kChannelFolders[] = {"front", "back", "rear", "interior", "inside", "f", "r", "b", "i"};

std::optional<RecordingKind> folderKind(const QString& folder)
{
    for (const FolderKind& f : kFolders) {
        if (folder == QLatin1String(f.name))
            return f.kind;
    }
    return std::nullopt;
}

// A family's own mark: only the driving one keeps a recording in the drive.
std::optional<RecordingKind> markKind(const ChannelName& name)
{
    const QString family = name.captureKey.section(u'|', 0, 0);
    const QString& mark = name.kindMark;
    if (family == u"typed") {
        // Normal; parking motion or impact; every other letter is an event of some sort.
        if (mark == u"N")
            return RecordingKind::Driving;
        return mark == u"P" || mark == u"I" ? RecordingKind::Parking : RecordingKind::Event;
    }
    if (family == u"counted" || family == u"stamped") {
        if (mark.isEmpty() || mark == u"N")
            return RecordingKind::Driving;
        return mark == u"P" ? RecordingKind::Parking : RecordingKind::Event;
    }
    if (family == u"prefixed") {
        if (mark == u"NO")
            return RecordingKind::Driving;
        return mark == u"LA" || mark == u"PA" ? RecordingKind::Parking : RecordingKind::Event;
    }
    if (family == u"filed") {
        if (mark == u"FILE")
            return RecordingKind::Driving;
        return mark == u"PARK" ? RecordingKind::Parking : RecordingKind::Event;
    }
    return std::nullopt;
}

// Words of a name that mark an event or a parking recording in any family
// ("..._EVT_...", "..._MOT_P", "EMER...", "PARK_...").
std::optional<RecordingKind> wordKind(const QString& baseName)
{
    static const QRegularExpression separators(QStringLiteral("[_\\-. ]+"));
    for (const QString& word : baseName.toUpper().split(separators, Qt::SkipEmptyParts)) {
        if (word == u"EVT" || word == u"EVENT" || word == u"EMER" || word == u"LOCK" || word == u"LOCKED"
            || word == u"SOS" || word == u"MANUAL" || word.startsWith(u"EMER"))
            return RecordingKind::Event;
        if (word == u"MOT" || word == u"PARK" || word == u"PARKING" || word.startsWith(u"PARK"))
            return RecordingKind::Parking;
    }
    return std::nullopt;
}

}  // namespace

RecordingKind RecordingKindOf(const QString& path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const QString fileName = parts.isEmpty() ? QString() : parts.last();
    if (parts.size() >= 2) {
        const QString folder = parts.at(parts.size() - 2).toLower();
        if (const auto kind = folderKind(folder))
            return *kind;
        if (parts.size() >= 3) {
            const QString parent = parts.at(parts.size() - 3).toLower();
            for (const char* channel : kChannelFolders) {
                if (folder == QLatin1String(channel)) {
                    if (const auto kind = folderKind(parent))
                        return *kind;
                }
            }
            for (const char* eventParent : kEventParents) {
                if (parent == QLatin1String(eventParent))
                    return *folderKind(parent);
            }
        }
    }
    if (const std::optional<ChannelName> name = ParseChannelName(fileName)) {
        if (const auto kind = markKind(*name))
            return *kind;
    }
    QString base = fileName;
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    return wordKind(base).value_or(RecordingKind::Driving);
}
