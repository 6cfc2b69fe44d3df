#pragma once
// What the strip, the speed box and the map show of the playing recording:
// its camera log's (the design's strip), or, without one, what PlayingTelemetry
// read in or beside the recording, and a GPS track the user added to it:
// "Load GPS track…" and the nudges of its offset. The window's display tick
// asks it to draw; it says what is missing once the loader has its last
// word. UI thread only.
#include "playingtelemetry.h"
#include "telemetrystrippainter.h"

#include <QString>

class CInformation;
class CReadout;
class PlaybackSession;
class QFont;
class QImage;
class QWidget;
class TelemetryPanel;

class TimedTelemetryView {
public:
    explicit TimedTelemetryView(const PlaybackSession& session);

    // The window's parts it shows in, once they are built.
    void SetParts(TelemetryPanel* strip, CInformation* information, CReadout* speed);

    PlayingTelemetry& Telemetry() { return m_telemetry; }
    const PlayingTelemetry& Telemetry() const { return m_telemetry; }

    // The whole strip into the surface at slider position (0..1000), the
    // speed and the map's marker with it: the camera log beside recordPath
    // (read at the first draw of a start, TelemetryReloadPending), else Draw.
    void DrawStrip(QImage& surface, const QString& recordPath, int position, const QFont& font);
    // The strip's curves, the speed and the map's marker at slider position
    // (0..1000) for the recording named by recordPath; nothing of another
    // recording's telemetry is ever shown.
    void Draw(QImage& surface, const QString& recordPath, int position, const QFont& font);
    // The map follows the added or timed track's position at slider position.
    void FeedPosition(const QString& recordPath, int position);
    // The playing moment's date and time, empty when no clock is known.
    QString ClockText(double seconds) const;
    // How the playing recording's G came into the car's axes, for INFO: found
    // from the drive and how sure, or left as stored because it could not be
    // told; empty where the source states its axes or has no G-sensor.
    QString SensorAxesText() const;

    // "Load GPS track…": the open dialog, then the track placed on the playing
    // recording and remembered for it. Returns the note to show, or empty.
    QString LoadTrack(QWidget* parent);
    // The added track moved by deltaSeconds; returns the note, or empty
    // without an added track.
    QString NudgeTrack(double deltaSeconds);
    // Once the start's telemetry has placed the track remembered for the
    // recording: the note that names it and its offset ("GPS track in use:
    // logger.gpx, offset +0.8 s"); empty otherwise and ever after for this start.
    QString RestoredTrackNote();

private:
    QString OffsetText() const;

    const PlaybackSession& m_session;
    PlayingTelemetry m_telemetry;
    TelemetryStripPainter m_painter;
    TelemetryPanel* m_strip = nullptr;
    CInformation* m_information = nullptr;
    CReadout* m_speed = nullptr;
};
