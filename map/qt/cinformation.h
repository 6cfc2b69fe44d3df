#pragma once
// The information panel: the current record's number and path, the video's
// resolution, Previous/Next, and below them the map page in an embedded
// browser. A child of the main window's panel frame (1021), created once and
// owned by the main window; user-interface thread only, except the map
// reachability flag, which the connectivity probe threads write.
#include "connectivityprobe.h"
#include "routeloader.h"

#include <QDialog>
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CControlButton;
class CWebBrowser2;
class QLabel;
class QLineEdit;
class QTextEdit;
class TimedTrack;

// True while one map position update runs; an update that arrives meanwhile
// is dropped. Program-wide, user-interface thread.
extern bool mapUpdateBusy;

class CInformation : public QDialog {
    Q_OBJECT
public:
    // Control identifiers of the panel.
    static constexpr int kPreviousButton = 1022;
    static constexpr int kNextButton = 1023;
    static constexpr int kRecordText = 1024;
    static constexpr int kEventText = 1025;
    static constexpr int kResolutionText = 1026;
    static constexpr int kBrowser = 1027;
    static constexpr int kEventCaption = 1030;
    static constexpr int kResolutionCaption = 1031;
    static constexpr int kCurrentRecordCaption = 1080;
    static constexpr int kBackgroundBitmap = 160;

    explicit CInformation(QWidget* parent = nullptr);
    ~CInformation() override;

    // Where the program's own files lie (map.txt, Google-earth.html,
    // ManualFix.txt) and the private folder the generated page goes to. The
    // main window calls it before the first GenerateMapPage.
    void SetFolders(const QString& programDirectory, const QString& tempDirectory);
    // The main window's readout font for the edits 1024, 1025 and 1026.
    void SetReadoutFont(const QFont& font);

    // The native size of the playing video, shown by the next RefreshRecordInfo.
    void SetVideoSize(QSize size) { m_videoSize = size; }
    // Record text and resolution of the recording that just started, and which
    // of Previous/Next can be used. Reads the record list model.
    void RefreshRecordInfo();
    // Texts that follow the interface language: label 1031 and both tooltips.
    void RelabelInformationPanel();

    // Writes the map page for the language index (0..26) and loads it; starts
    // a new connectivity probe. Until the panel has first been shown, the
    // loading and the probe wait for that moment (the browser engine starts
    // only then), and the state of that moment's recording is sent to the
    // page. A missing template is reported once and the browser keeps its
    // page; the caller goes on either way.
    void GenerateMapPage(int language);
    // Moves the page's marker to a GPS position (degrees, latitude first),
    // corrected by ManualFix.txt, once the tile host was reached and a page
    // has loaded; otherwise does nothing.
    void UpdateMapPosition(double latitude, double longitude);
    // Starts one probe thread; its outcome lands in mapReachable().
    void StartConnectivityProbe();
    // The browser finished loading a page.
    void OnDocumentComplete();

    // A recording starts playing: the page drops the route it showed and
    // starts a new trail; the whole route of this recording and those of its
    // neighbours in the record list are read in the background and drawn as
    // they arrive, whether or not the tile host can be reached.
    void ShowRecordingRoute(const QString& recordPath);
    // The playing recording's route from a timed track: the camera's own
    // when it keeps no log, or a GPS track the user added. It stands in for
    // the log's route until the next ShowRecordingRoute, whichever of the two
    // arrives first; a track that changes replaces it. Ignored unless
    // recordPath is the one ShowRecordingRoute named last. The marker then moves
    // by the track's sample indices (UpdateRouteMarker), speeds are km/h.
    // With durationSeconds (the recording's), only the part of the track
    // within the recording is drawn (ExtractTimedRoute).
    void ShowTimedRoute(const QString& recordPath, const TimedTrack& track, double durationSeconds = 0);
    // Points of a timed route at most; a log never holds more.
    static constexpr int kTimedRoutePoints = 10000;
    // The sample the display shows, and the unit of its speed box (as the
    // display computes it); the route's marker and legend follow.
    void UpdateRouteMarker(int sampleIndex, int recordAsMile, int showKmh);
    // Says over the map, in the interface language, that the playing
    // recording has no position ("No position in this recording"); false
    // takes the note away. A new recording (ShowRecordingRoute) starts
    // without it; a language change or a reloaded page keeps it.
    void ShowNoPosition(bool show);
    bool ShowsNoPosition() const { return m_noPosition; }
    // The date and time of the playing moment, left of the resolution; an
    // empty text hides it (a recording without a clock).
    void ShowPlayingClock(const QString& text);
    // How the playing recording's G came to be in the car's axes, a line under
    // the record's name ("G-sensor axes found from the drive (88 % sure)");
    // empty for none. A new recording (ShowRecordingRoute) takes it away.
    void ShowSensorAxes(const QString& line);
    QString SensorAxesText() const { return m_sensorAxes; }
    // The summary of the playing recording's drive, a line at the foot of the
    // map ("Drive of 3 recordings: 12:00 · 5:02 · 4.2 km · 97 km/h · ▲ 2");
    // empty for none (a recording alone). Kept over a reloaded page.
    void ShowDriveSummary(const QString& line);
    // The routes of the drive's other recordings (each a recording's path,
    // its points and their count): drawn as the neighbours are, in their
    // place where a neighbour of the list shows the same recording; a click
    // on one opens that recording at the moment clicked. Until the next
    // ShowRecordingRoute.
    void ShowDriveRoutes(std::vector<LoadedRoute> routes);
    QString PlayingClockText() const;
    // Neighbours drawn at most, nearest in the list first, and the points
    // each of them keeps.
    static constexpr int kNeighbourRoutes = 100;
    static constexpr int kNeighbourRoutePoints = 200;

    // 1 when the last probe reached the tile host, else 0.
    int mapReachable() const { return m_reach->mapReachable.load(); }
    QString mapPagePath() const { return m_mapPagePath; }
    CWebBrowser2* browser() const { return m_browser; }

    // Tests aim the probe at a local listener instead of the tile host.
    void SetProbeTarget(const ProbeTarget& target) { m_probeTarget = target; }

signals:
    // Previous/Next were pressed and a neighbouring row exists; the main
    // window connects these to the record list panel.
    void previousRequested();
    void nextRequested();
    // The user clicked a route on the map: the recording and its sample
    // nearest to the click, with the sample count of its log (for the slider).
    void RouteSampleClicked(const QString& recordPath, int sampleIndex, int sampleCount);
    // The same on a timed route (ShowTimedRoute): the sample's index in its track.
    void TimedRouteSampleClicked(const QString& recordPath, int sampleIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void onPrevious();
    void onNext();
    void onRoutesLoaded(std::uint64_t generation, const std::vector<LoadedRoute>& batch);
    void onRouteClicked(int routeId, int sampleIndex);
    // Runs a route script once a page is there to take it; a page that is
    // still loading gets the whole route state when it has loaded.
    void sendRouteScript(const QString& script);
    void loadWaitingPage();
    void sendWholeRouteState();

    // Shared with the probe threads, which may outlive the panel.
    std::shared_ptr<MapReachability> m_reach;
    ProbeTarget m_probeTarget = ConfiguredProbeTarget();
    QString m_mapPagePath;
    QString m_programDirectory;
    QString m_tempDirectory;
    QString m_lastTemplateWarning;
    bool m_hasDocument = false;
    QFont m_readoutFont;
    QSize m_videoSize{0, 0};
    bool m_pageLoading = false;
    // The panel has been shown once: pages load as they are made.
    bool m_mapShown = false;
    // A page was made that the browser has not been sent to yet.
    bool m_pageWaiting = false;

    // The routes the page shows: [0] the playing recording's, once read; the
    // rest its neighbours'. A route's id on the page is its request index.
    std::unique_ptr<RouteLoader> m_routeLoader;
    std::uint64_t m_routeGeneration = 0;
    LoadedRoute m_currentRoute;
    bool m_currentRouteLoaded = false;
    QString m_sensorAxes;
    bool m_timedRoute = false;  // m_currentRoute came from ShowTimedRoute
    std::vector<LoadedRoute> m_neighbourRoutes;
    // The recordings ShowDriveRoutes drew; a neighbour of the list with one
    // of these paths is not drawn again.
    QStringList m_driveRoutePaths;
    QString m_routeUnitScript;
    int m_routeSample = -1;
    bool m_noPosition = false;

    CControlButton* m_previousButton = nullptr;
    CControlButton* m_nextButton = nullptr;
    CWebBrowser2* m_browser = nullptr;
    QTextEdit* m_recordText = nullptr;
    QLineEdit* m_eventText = nullptr;
    QLineEdit* m_resolutionText = nullptr;
    QLineEdit* m_clockText = nullptr;
    QString m_clockPlacedFor;
    QString m_driveSummary;  // the resolution caption the clock's width was fitted beside
    QLabel* m_resolutionCaption = nullptr;
    QLabel* m_currentRecordCaption = nullptr;
    QLabel* m_eventCaption = nullptr;
};
