#pragma once
// Remembers, per recording, the GPS track the user added and its offset, in a
// small file of ours in the user's config folder (never on the card). One
// line per recording: offset, tab, track path, tab, recording path (paths as
// UTF-8, tabs and line breaks in them escaped). Written whole through a
// temporary file, so a crash leaves the old file or the new one.

#include <QString>

#include <optional>

struct TrackChoice {
    QString trackPath;
    double offsetSeconds = 0;
};

class TrackOffsetStore {
public:
    // Recordings remembered at most; the oldest go first.
    static constexpr int kMaxEntries = 2000;

    explicit TrackOffsetStore(QString filePath) : m_filePath(std::move(filePath)) {}

    // The user's file: "gps-tracks.txt" in $XDG_CONFIG_HOME/kestrelview/
    // (~/.config/kestrelview/ when that is unset or not absolute); empty when
    // neither names an absolute folder.
    static QString UserFilePath();
    QString filePath() const { return m_filePath; }

    std::optional<TrackChoice> find(const QString& recordingPath) const;
    // False when the file cannot be written (the choice then lasts this run only).
    bool remember(const QString& recordingPath, const TrackChoice& choice);
    bool forget(const QString& recordingPath);

private:
    struct Entry {
        QString recording;
        TrackChoice choice;
    };
    std::vector<Entry> load() const;
    bool save(const std::vector<Entry>& entries) const;

    QString m_filePath;
};
