#include "channelname.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <array>

namespace {

// Where a family keeps each part of the name, as capture group numbers of its
// pattern (0: not in the name). A two-digit year counts from 2000.
struct Family {
    const char* name;
    const char* pattern;
    int year, month, day, hour, minute, second;
    int channel;  // the group holding the channel's mark
    int kind;     // a group that must match between channels (event, parking), or 0
    int stem;     // a group that must match where the name holds no time, or 0
};

// In the order they are tried: the stricter patterns first, so that a name
// of one family is not taken for a looser one.
constexpr std::array kFamilies{
    // 20261201_101500_NF: date, time, the kind of recording, the direction.
    Family{"typed", R"(^(\d{4})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})_([A-Z])([FRIO])$)", 1, 2, 3, 4, 5, 6, 8, 7, 0},
    // 2026_1201_101500_0001F, 2026_1201_101500_0001EF, 2023_0530_054703_F;
    // 2017_0101_060101_001A / ..._001B (the same layout with A and B).
    Family{"counted", R"(^(\d{4})_(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})_(?:\d*)([A-Z]?)([FRTIAB])$)", 1, 2, 3, 4, 5, 6,
           8, 7, 0},
    // 20240512164400_000001A / 20240512164401_000002B; parking 20240512164400_PF.
    Family{"stamped", R"(^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})_(?:\d*)([A-Z]?)([FRTIAB])$)", 1, 2, 3, 4, 5, 6, 8,
           7, 0},
    // NO20261201-101500-000123F (B, I); parking LA..., PA..., events EV...
    Family{"prefixed", R"(^([A-Z]{2})(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-\d+([FBI])$)", 2, 3, 4, 5, 6, 7, 8, 1,
           0},
    // 2026-12-01_10-15-00-front (back, left_repeater, ...).
    Family{"dashed", R"(^(\d{4})-(\d{2})-(\d{2})_(\d{2})-(\d{2})-(\d{2})-(front|back|left_repeater|right_repeater|left_pillar|right_pillar)$)",
           1, 2, 3, 4, 5, 6, 7, 0, 0},
    // 261201_101500_012_FH (R; H or L for the quality).
    Family{"quality", R"(^(\d{2})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})_\d{3}_([FR])([HL])$)", 1, 2, 3, 4, 5, 6, 7, 8, 0},
    // FILE261201-101500F (R); events EMER...
    Family{"filed", R"(^([A-Z]{4})(\d{2})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})([FR])$)", 2, 3, 4, 5, 6, 7, 8, 1, 0},
    // 120126_101500_120126_181500_000123A (B): month, day, year, the first
    // stamp in UTC, the second local.
    Family{"twostamp", R"(^(\d{2})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})_\d{6}_\d{6}_\d{6}([AB])$)", 3, 1, 2, 4, 5, 6, 7, 0,
           0},
    // REC_2026_12_01_10_15_00_F, EVT_20261201_101500_R: a date and time
    // with a channel letter after them.
    Family{"datetime", R"(^(.*?)(\d{4})[_-]?(\d{2})[_-]?(\d{2})[_-](\d{2})[_-]?(\d{2})[_-]?(\d{2})[_-]([FRI])$)", 2, 3, 4,
           5, 6, 7, 8, 1, 0},
    // CLIP0001_R, drive-front: a stem and a channel word or letter after it.
    Family{"suffixed", R"(^(.+?)[_-](F|R|I|FRONT|REAR|BACK|INSIDE|INTERIOR|CABIN)$)", 0, 0, 0, 0, 0, 0, 2, 0, 1},
};

const std::array<QRegularExpression, kFamilies.size()>& patterns()
{
    static const auto compiled = [] {
        std::array<QRegularExpression, kFamilies.size()> all;
        for (std::size_t i = 0; i < kFamilies.size(); ++i)
            all[i] = QRegularExpression(QString::fromLatin1(kFamilies[i].pattern),
                                        QRegularExpression::CaseInsensitiveOption);
        return all;
    }();
    return compiled;
}

std::optional<ChannelRole> roleOfMark(const QString& mark)
{
    const QString m = mark.toLower();
    if (m == u"f" || m == u"a" || m == u"front")
        return ChannelRole::Front;
    if (m == u"r" || m == u"b" || m == u"rear" || m == u"back")
        return ChannelRole::Rear;
    if (m == u"i" || m == u"inside" || m == u"interior" || m == u"cabin")
        return ChannelRole::Interior;
    if (m == u"t")
        return ChannelRole::Telephoto;
    if (m == u"o")
        return ChannelRole::Other;
    if (m == u"left_repeater")
        return ChannelRole::LeftRepeater;
    if (m == u"right_repeater")
        return ChannelRole::RightRepeater;
    if (m == u"left_pillar")
        return ChannelRole::LeftPillar;
    if (m == u"right_pillar")
        return ChannelRole::RightPillar;
    return std::nullopt;
}

std::optional<qint64> startOf(const QRegularExpressionMatch& match, const Family& family)
{
    if (!family.year)
        return std::nullopt;
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };
    int year = number(family.year);
    if (match.capturedLength(family.year) == 2)
        year += 2000;
    const QDate date(year, number(family.month), number(family.day));
    const QTime time(number(family.hour), number(family.minute), number(family.second));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

QString baseNameOf(const QString& fileName)
{
    QString base = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    return base;
}

}  // namespace

std::optional<ChannelName> ParseChannelName(const QString& fileName)
{
    const QString base = baseNameOf(fileName);
    if (base.isEmpty())
        return std::nullopt;
    for (std::size_t i = 0; i < kFamilies.size(); ++i) {
        const Family& family = kFamilies[i];
        const QRegularExpressionMatch match = patterns()[i].match(base);
        if (!match.hasMatch())
            continue;
        const std::optional<ChannelRole> role = roleOfMark(match.captured(family.channel));
        if (!role)
            continue;
        const std::optional<qint64> start = startOf(match, family);
        // A name that looks like a date but is none is no name of this family.
        if (family.year && !start)
            continue;
        ChannelName name;
        name.role = *role;
        name.startSeconds = start;
        name.captureKey = QString::fromLatin1(family.name);
        if (family.kind) {
            name.kindMark = match.captured(family.kind).toUpper();
            name.captureKey += u'|' + name.kindMark;
        }
        if (family.stem)
            name.captureKey += u'|' + match.captured(family.stem).toLower();
        return name;
    }
    return std::nullopt;
}

QString ChannelRoleMark(ChannelRole role)
{
    switch (role) {
    case ChannelRole::Front: return QStringLiteral("F");
    case ChannelRole::Rear: return QStringLiteral("R");
    case ChannelRole::Interior: return QStringLiteral("I");
    case ChannelRole::Telephoto: return QStringLiteral("T");
    case ChannelRole::Other: return QStringLiteral("O");
    case ChannelRole::LeftRepeater: return QStringLiteral("LR");
    case ChannelRole::RightRepeater: return QStringLiteral("RR");
    case ChannelRole::LeftPillar: return QStringLiteral("LP");
    case ChannelRole::RightPillar: return QStringLiteral("RP");
    }
    return {};
}

QString ChannelRoleWord(ChannelRole role)
{
    switch (role) {
    case ChannelRole::Front: return QStringLiteral("front");
    case ChannelRole::Rear: return QStringLiteral("rear");
    case ChannelRole::Interior: return QStringLiteral("interior");
    case ChannelRole::Telephoto: return QStringLiteral("telephoto");
    case ChannelRole::Other: return QStringLiteral("other");
    case ChannelRole::LeftRepeater: return QStringLiteral("left-repeater");
    case ChannelRole::RightRepeater: return QStringLiteral("right-repeater");
    case ChannelRole::LeftPillar: return QStringLiteral("left-pillar");
    case ChannelRole::RightPillar: return QStringLiteral("right-pillar");
    }
    return {};
}
