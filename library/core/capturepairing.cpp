/*
 * Groups the listed files and the partner folders' files into capture rows. Each parsed name gives
 * a capture key. Within a key, files are sorted by start and greedily placed into clusters that
 * hold at most one file of each role. Then a plain file beside a suffixed stem joins such a
 * cluster as its front. Each cluster is ordered by role and becomes one row, led by its first
 * listed file and placed where that file stands in `names`.
 */
#include "capturepairing.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// name is empty for camera ASF files and for unparsed names; cluster stays -1 until the file joins
// a cluster.
struct Entry {
    QString file;
    bool partner = false;
    std::optional<ChannelName> name;
    int cluster = -1;
};

bool isCameraAsf(const QString& file)
{
    return file.endsWith(QLatin1String(".asf"), Qt::CaseInsensitive);
}

// "a/Clip0001.TS" gives "clip0001". Because the dot must be past position 0, ".hidden" keeps its
// whole name.
QString lowerBaseName(const QString& file)
{
    QString base = file.mid(file.lastIndexOf(u'/') + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    return base.toLower();
}

// A stem that is a file of its own besides "STEM_R": that file is the front.
const QString kSuffixedKey = QStringLiteral("suffixed|");

}  // namespace

// "F R I" is 5 characters, so it is shown whole. "F LR RR" is 7, so it is shown as "F+2".
QString RecordCapture::TypeText() const
{
    if (channels.size() < 2)
        return {};
    // As many letters as "F R I" fit the list's narrow column; a capture
    // whose marks would not fit shows its first camera and how many more.
    constexpr qsizetype kShownLetters = 5;
    QStringList marks;
    for (const CaptureChannel& channel : channels)
        marks << ChannelRoleMark(channel.role);
    const QString all = marks.join(u' ');
    if (all.size() <= kShownLetters)
        return all;
    return marks.first() + QStringLiteral("+%1").arg(channels.size() - 1);
}

std::vector<RecordCapture> PairChannels(const QStringList& names, const QStringList& partners)
{
    std::vector<Entry> entries;
    // Names are pushed before partners, so entry i is names[i] for every i below names.size(); the
    // row loop relies on this.
    entries.reserve(std::size_t(names.size() + partners.size()));
    for (const QString& name : names)
        entries.push_back({name, false, isCameraAsf(name) ? std::nullopt : ParseChannelName(name)});
    for (const QString& partner : partners)
        entries.push_back({partner, true, isCameraAsf(partner) ? std::nullopt : ParseChannelName(partner)});

    // The named channels by capture key, each key's in the order of their start.
    QHash<QString, std::vector<int>> byKey;
    for (int i = 0; i < int(entries.size()); ++i) {
        if (entries[std::size_t(i)].name)
            byKey[entries[std::size_t(i)].name->captureKey].push_back(i);
    }
    std::vector<std::vector<int>> clusters;
    QHash<QString, std::vector<int>> clustersByKey;
    for (auto it = byKey.begin(); it != byKey.end(); ++it) {
        std::vector<int>& members = it.value();
        // A missing start counts as 0. Because the sort is stable, untimed names keep their list
        // order, ahead of timed ones.
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
            return entries[std::size_t(a)].name->startSeconds.value_or(0)
                   < entries[std::size_t(b)].name->startSeconds.value_or(0);
        });
        std::vector<int>& keyClusters = clustersByKey[it.key()];
        for (int i : members) {
            const ChannelName& name = *entries[std::size_t(i)].name;
            int best = -1;
            qint64 bestDistance = 0;
            // The file joins the nearest cluster of its key that lacks its role and whose first
            // member starts within kChannelPairingSeconds. For example, a front at 10:15:00 and a
            // rear at 10:15:01 are 1 s apart and pair; a second rear at 10:15:01 finds the role
            // taken and opens a cluster of its own.
            for (int c : keyClusters) {
                const std::vector<int>& cluster = clusters[std::size_t(c)];
                const bool roleTaken = std::any_of(cluster.begin(), cluster.end(), [&](int m) {
                    return entries[std::size_t(m)].name->role == name.role;
                });
                if (roleTaken)
                    continue;
                // Members arrive sorted by start, so the anchor is the cluster's earliest file.
                const std::optional<qint64> anchor = entries[std::size_t(cluster.front())].name->startSeconds;
                // Names without a time pair by their key alone.
                const qint64 distance = anchor && name.startSeconds ? std::llabs(*name.startSeconds - *anchor) : 0;
                if (distance > kChannelPairingSeconds)
                    continue;
                if (best < 0 || distance < bestDistance) {
                    best = c;
                    bestDistance = distance;
                }
            }
            if (best < 0) {
                best = int(clusters.size());
                clusters.emplace_back();
                keyClusters.push_back(best);
            }
            clusters[std::size_t(best)].push_back(i);
            entries[std::size_t(i)].cluster = best;
        }
    }

    // "CLIP0001.TS" beside "CLIP0001_R.TS": the plain name is the front.
    for (int i = 0; i < int(entries.size()); ++i) {
        Entry& entry = entries[std::size_t(i)];
        if (entry.partner || entry.name || isCameraAsf(entry.file))
            continue;
        // ParseChannelName builds a suffixed name's key as "suffixed|" plus its lower-case stem,
        // so this finds the clusters of "CLIP0001_R"-style names.
        const auto found = clustersByKey.constFind(kSuffixedKey + lowerBaseName(entry.file));
        if (found == clustersByKey.constEnd())
            continue;
        for (int c : found.value()) {
            std::vector<int>& cluster = clusters[std::size_t(c)];
            const bool hasFront = std::any_of(cluster.begin(), cluster.end(), [&](int m) {
                return entries[std::size_t(m)].name && entries[std::size_t(m)].name->role == ChannelRole::Front;
            });
            if (hasFront)
                continue;
            // The file takes the cluster's key as its own. It joins only the first cluster of that
            // stem still missing a front.
            entry.name = ChannelName{ChannelRole::Front, found.key(), std::nullopt, {}};
            entry.cluster = c;
            cluster.push_back(i);
            break;
        }
    }

    // Each cluster's row: its listed file of the first role.
    std::vector<int> leadOf(clusters.size(), -1);
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        std::vector<int>& cluster = clusters[c];
        // Clusters are ordered by ChannelRole's order. The lead is the first member that is not a
        // partner. A cluster of partners alone keeps -1 and gives no row.
        std::stable_sort(cluster.begin(), cluster.end(), [&](int a, int b) {
            return entries[std::size_t(a)].name->role < entries[std::size_t(b)].name->role;
        });
        for (int m : cluster) {
            if (!entries[std::size_t(m)].partner) {
                leadOf[c] = m;
                break;
            }
        }
    }

    std::vector<RecordCapture> rows;
    rows.reserve(std::size_t(names.size()));
    for (int i = 0; i < int(names.size()); ++i) {
        const Entry& entry = entries[std::size_t(i)];
        // The file is in no cluster, so it forms a row of its own.
        if (entry.cluster < 0) {
            rows.push_back({{{entry.file, entry.name ? entry.name->role : ChannelRole::Front}}});
            continue;
        }
        // A non-lead member appears inside its lead's row, not as a row of its own.
        if (leadOf[std::size_t(entry.cluster)] != i)
            continue;  // listed with its row
        RecordCapture capture;
        capture.channels.push_back({entry.file, entry.name->role});
        // The remaining channels follow in the cluster's role order, partners included.
        for (int m : clusters[std::size_t(entry.cluster)]) {
            if (m != i)
                capture.channels.push_back({entries[std::size_t(m)].file, entries[std::size_t(m)].name->role});
        }
        rows.push_back(std::move(capture));
    }
    return rows;
}

namespace {
// Trailing slashes are dropped first, so "x/Front/" gives "front".
QString ownFolderName(const QString& folder)
{
    QString path = folder;
    while (path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1).toLower();
}
}  // namespace

QStringList PartnerFolderNames(const QString& folder)
{
    const QString own = ownFolderName(folder);
    // The comparison is on the lower-cased name, so "FRONT" and "F" both match.
    if (own != u"front" && own != u"f")
        return {};
    if (own == u"front")
        return {QStringLiteral("back"), QStringLiteral("rear"), QStringLiteral("interior"), QStringLiteral("inside"),
                QStringLiteral("cabin")};
    return {QStringLiteral("r"), QStringLiteral("b"), QStringLiteral("i")};
}

QStringList FrontFolderNames(const QString& folder)
{
    const QString own = ownFolderName(folder);
    // The mapping is inverted by asking PartnerFolderNames for each front folder. "rear" is in the
    // list for "Front", so it gives "front"; "b" is only in the list for "F".
    if (PartnerFolderNames(QStringLiteral("Front")).contains(own))
        return {QStringLiteral("front")};
    if (PartnerFolderNames(QStringLiteral("F")).contains(own))
        return {QStringLiteral("f")};
    return {};
}
