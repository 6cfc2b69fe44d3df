/*
 * Reads and writes the player's settings through PrivateProfile, in one section of the file named
 * by PlayerSettingsPath. Reads supply a default for an absent or empty key and hold some numbers
 * to their valid ranges. Text passes LimitSettingText both ways, and a failed write logs a warning
 * and returns false. ReadRecordAsMile alone keeps state between calls: a value cached against the
 * file's stat data.
 */
#include "playersettings.h"

#include "privateprofile.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcBase, "kestrel.base")

QString PlayerSettingsPath;
// Starts at the default; nothing in this file sets it from the settings file.
int ShowKMHMode = kDefaultShowKMHMode;

namespace {

QString section()
{
    return QString::fromLatin1(kPlayerSettingsSection);
}

// A value that is present but not numeric reads as its leading digits, so "abc" gives 0 rather
// than defaultValue; only an absent or empty value gives defaultValue.
int readInt(const char* key, int defaultValue)
{
    return PrivateProfile::GetInt(section(), QString::fromLatin1(key), defaultValue, PlayerSettingsPath);
}

QString readText(const char* key)
{
    return LimitSettingText(PrivateProfile::GetString(section(), QString::fromLatin1(key), QString(),
                                                      PlayerSettingsPath));
}

bool write(const char* key, const QString& value)
{
    // On success nothing is logged.
    if (PrivateProfile::WriteString(section(), QString::fromLatin1(key), value, PlayerSettingsPath))
        return true;
    // Callers go on without the write: the value holds for this run only.
    qCWarning(lcBase) << "could not write" << key << "to" << PlayerSettingsPath;
    return false;
}

} // namespace

QString LimitSettingText(const QString& text)
{
    if (text.size() <= kMaxSettingText)
        return text;
    qsizetype keep = kMaxSettingText;
    // Example: 1100 units with a high surrogate at index 1022 keep 1022 units, so the pair at
    // 1022..1023 is dropped whole instead of cut in half.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

int ReadDefaultLang()
{
    const int language = readInt(kDefaultLangKey, kDefaultLangValue);
    // Example: 27 or -1 reads as 3, while a non-numeric value parses as 0 and stays 0.
    return (language >= 0 && language < kDefaultLangLimit) ? language : kDefaultLangValue;
}

bool WriteDefaultLang(int language)
{
    return write(kDefaultLangKey, QString::number(language));
}

int ReadShowKMHMode()
{
    return readInt(kShowKMHModeKey, kDefaultShowKMHMode);
}

bool WriteShowKMHMode(int mode)
{
    return write(kShowKMHModeKey, mode != 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

QString ReadLastLoadPath()
{
    return readText(kLastLoadPathKey);
}

bool WriteLastLoadPath(const QString& folder)
{
    return write(kLastLoadPathKey, LimitSettingText(folder));
}

QString ReadExportFolder()
{
    return readText(kExportFolderKey);
}

bool WriteExportFolder(const QString& folder)
{
    return write(kExportFolderKey, LimitSettingText(folder));
}

QString ReadExportExaminer()
{
    return readText(kExportExaminerKey);
}

bool WriteExportExaminer(const QString& name)
{
    QString line = name;
    // WriteString refuses values that hold line breaks, so they become spaces first: "A.\r\nB" is
    // stored as "A.  B".
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return write(kExportExaminerKey, LimitSettingText(line.trimmed()));
}

int ReadRecordAsMile()
{
    // The display asks every 150 ms so that an edit counts at the next tick;
    // the file is parsed again only when a stat shows it may have changed.
    struct Seen {
        QString path;
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {};
        int value = kDefaultRecordAsMile;
    };
    // Function-local cache. The first call always parses the file; later calls compare path,
    // existence, device, inode, size and nanosecond modification time, and any difference parses
    // it again.
    static std::optional<Seen> last;

    Seen now;
    now.path = PlayerSettingsPath;
    struct stat info {};
    // A file that cannot be stat'ed is recorded as absent, so consecutive calls with it missing
    // reuse the value read before.
    if (::stat(QFile::encodeName(PlayerSettingsPath).constData(), &info) == 0) {
        now.exists = true;
        now.device = info.st_dev;
        now.inode = info.st_ino;
        now.size = info.st_size;
        now.modified = info.st_mtim;
    }
    if (last && last->path == now.path && last->exists == now.exists && last->device == now.device
        && last->inode == now.inode && last->size == now.size && last->modified.tv_sec == now.modified.tv_sec
        && last->modified.tv_nsec == now.modified.tv_nsec)
        return last->value;
    // Only a parse updates last, so the next unchanged stat returns this value.
    now.value = readInt(kRecordAsMileKey, kDefaultRecordAsMile);
    last = now;
    return now.value;
}

QString ReadHelpFile()
{
    return readText(kHelpFileKey);
}

bool ReadContinuousPlay()
{
    return readInt(kContinuousPlayKey, kDefaultContinuousPlay) != 0;
}

bool WriteContinuousPlay(bool on)
{
    return write(kContinuousPlayKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ReadEventsFirst()
{
    return readInt(kEventsFirstKey, 0) != 0;
}

bool WriteEventsFirst(bool on)
{
    return write(kEventsFirstKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

int ReadStillFrames()
{
    // Example: 0 gives 1, 100 gives 61, and an absent key gives 9.
    return std::clamp(readInt("StillFrames", 9), 1, 61);
}

int ReadChannelLayout(int cameras)
{
    const QByteArray key = kChannelLayoutKey + QByteArray::number(cameras);
    // Example: three cameras read "ChannelLayout3", default 0; two cameras read "ChannelLayout2"
    // and, when it is absent, fall back to plain "ChannelLayout", then 0.
    return readInt(key.constData(), cameras == 2 ? readInt(kChannelLayoutKey, 0) : 0);
}

bool WriteChannelLayout(int cameras, int layout)
{
    const QByteArray key = kChannelLayoutKey + QByteArray::number(cameras);
    return write(key.constData(), QString::number(layout));
}

int ReadLargeChannel(int cameras)
{
    const QByteArray key = kLargeChannelKey + QByteArray::number(cameras);
    // Default 1 whatever the camera count.
    return readInt(key.constData(), 1);
}

bool WriteLargeChannel(int cameras, int channel)
{
    const QByteArray key = kLargeChannelKey + QByteArray::number(cameras);
    return write(key.constData(), QString::number(channel));
}

bool ReadMirrorRear()
{
    return readInt(kMirrorRearKey, 0) != 0;
}

bool WriteMirrorRear(bool on)
{
    return write(kMirrorRearKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}
