#pragma once
// The one-page A4 PDF that goes with an exported clip: when, where and who (the incident's date
// and time by the camera's clock, the place, the event; the computer, the user and the examiner),
// the frame at the moment that matters, the span's G curves with that moment marked, speed and
// position, the route with a legend, and the names, sizes and SHA-256 of the sources and of every
// exported file, each described as what it is. Drawn with QPdfWriter and QPainter into memory, so
// the caller writes and checks the bytes; needs a QGuiApplication (fonts), no widgets. Caller's
// thread.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

struct ClipReportFile {
    QString role;     // what the file is, as the table shows it
    QString name;     // file name without folder
    qint64 size = 0;  // bytes
    QString sha256;   // lower-case hex
};

struct ClipReportPoint {
    double seconds = 0;  // into the source recording
    double x = 0, y = 0, z = 0;
    double latitude = 0, longitude = 0;
    double speedKmh = 0;
    bool hasFix = false;
};

// Another camera of the capture, at the report's moment.
struct ClipReportChannel {
    QString word;        // its role: "rear", "interior"
    double seconds = 0;  // the moment on its own time line
    QImage frame;        // null: why says why
    QString why;
};

// The drive the span belongs to, summed up; recordings 0: none given.
struct ClipReportDrive {
    int recordings = 0;
    QString start;              // the camera's clock at its first frame, or empty
    double durationSeconds = 0;
    double distanceKm = -1;     // negative: not known
    double topSpeedKmh = -1;
    int events = -1;
};

// A still made from several frames the examiner added: shown beside the frame it was made at,
// never taken for a recorded frame.
struct ClipReportStill {
    QImage plain;   // the moment's frame, the box enlarged the plain way
    QImage still;   // made from several frames
    QString title;  // which recording, moment and box
    QString note;   // how it was made and where its steps are
};

// A mark the user dropped in the span, with its note.
struct ClipReportMark {
    double clipSeconds = 0;  // from the clip's first frame
    QString clock;           // the camera's clock there, or empty
    bool clockIsUtc = false;
    bool hasPlace = false;
    double latitude = 0, longitude = 0;
    QString note;
};

struct ClipReportData {
    QString clipName;         // NAME_FROM-TO
    QString recordingName;    // the file name of the source video that shows the moment
    QString cardFolder;       // the folder the recording was taken from
    double from = 0, to = 0;  // span asked for, seconds (from the first recording's start, across recordings)
    double cutStart = 0;      // where the stream copy starts (key frame)
    double momentSeconds = 0; // the marked moment, seconds into the recording that shows it (recordingName)
    QString momentTitle;      // "Event 2/3 · X −1.62 g", or "Middle of the span"
    QString incidentClock;    // the recording's date and time at the moment ("2024-05-01T12:00:07"), or empty
    bool clockIsUtc = false;  // incidentClock is UTC rather than the camera's own clock
    QString timeZoneNote;     // the camera's time zone setting ("UTC+8"), or empty
    QImage frame;             // may be null: the report says the frame could not be decoded
    bool hasTelemetry = true; // false: no curves, no route, one sentence instead
    std::vector<ClipReportPoint> points;  // the span's samples in order
    int momentIndex = -1;     // index into points of the moment, -1 for none
    QString spanClockFrom, spanClockTo;  // the span by the samples' clock (first and last sample), or empty
    // A span across recordings: each one's share ("REC0001.MP4 4.0–6.0 s"), in order; empty for one.
    QStringList spanPieces;
    QString joinNote;         // why the recordings' clips are not joined, or empty
    QString gapNote;          // the gaps the clip runs over between recordings, or empty
    ClipReportDrive drive;
    std::vector<ClipReportFile> sources;
    std::vector<ClipReportFile> exported;
    QString phoneCopyNote;    // why the phone copy asked for is missing, or empty
    QString blurNote;         // what the blurred phone copy covers, or empty
    std::vector<ClipReportChannel> channels;  // the capture's other cameras, beside the frame
    QStringList channelNotes; // cameras whose clip is shorter than the span or left out
    std::vector<ClipReportStill> stills;  // stills from several frames, after everything else
    std::vector<ClipReportMark> marks;  // the user's marks in the span, in time order
    QString programVersion;
    QDateTime exportTime;
    QString computer;         // the computer's name
    QString user;             // the account that exported ("jdoe (Jane Doe)")
    QString examiner;         // who examined the recording, as given, or empty
    int language = 0;         // UI language index for the texts the table has
};

// The report as PDF bytes in *pdf. False, with one sentence in *error, when it cannot be drawn.
bool WriteClipReport(const ClipReportData& data, QByteArray* pdf, std::string* error);

// Seconds as the report and the file names show them: one decimal, "." whatever the locale.
QString FormatSeconds(double seconds);
