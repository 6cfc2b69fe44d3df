#include "cinformation.h"

#include "ccontrolbutton.h"
#include "controlid.h"
#include "paneloutline.h"
#include "playertexts.h"
#include "cwebbrowser2.h"
#include "fittingfont.h"
#include "mapoffsets.h"
#include "mappage.h"
#include "maproute.h"
#include "mapscript.h"
#include "recordlistmodel.h"
#include "recordrowstore.h"
#include "skin.h"
#include "telemetrystrip.h"
#include "timedtrack.h"
#include "uiseam.h"
#include "uitexttable.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QTextOption>
#include <QTimer>

#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>

bool mapUpdateBusy = false;

namespace {

// Pixel places in the panel's client area (x, y, width, height).
struct Place {
    int id;
    int x, y, width, height;
};

// The browser's template place is 2, 93, 209 x 252 dialog units; it is cut
// off where the panel ends (521 pixels), so the map centres on what shows.
constexpr Place kPlaces[] = {
    {CInformation::kPreviousButton, 10, 30, 30, 18},
    {CInformation::kCurrentRecordCaption, 50, 30, 190, 20},
    {CInformation::kNextButton, 250, 30, 30, 18},
    {CInformation::kRecordText, 5, 70, 300, 52},
    {CInformation::kEventCaption, 10, 130, 60, 20},
    {CInformation::kEventText, 75, 130, 60, 20},
    {CInformation::kResolutionCaption, 50, 130, 185, 20},
    {CInformation::kResolutionText, 240, 130, 60, 20},
    {CInformation::kBrowser, 3, 151, 313, 370},
};

constexpr QSize kPanelSize(316, 521);
// A line edit keeps this many pixels free on each side of its text.
constexpr int kLineEditTextMargin = 2;
const QColor kEditBackground(61, 89, 123);
const QColor kStaticBackground(51, 65, 89);
// The line on how the G-sensor's axes were found: the list's summary blue.
const QColor kSensorAxesColour(158, 178, 206);

// A static text in the panel's look: white text on its own colour behind the
// glyphs only, the panel's picture around it. It paints every pixel of its
// own: text drawn again over its last drawing (its edges left unerased)
// thickens at every repaint, as glyphs taller than the font's own metrics
// (Chinese and Japanese from a fallback font) did.
class PanelStatic : public QLabel {
public:
    PanelStatic(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawPixmap(rect(), SkinPixmap(CInformation::kBackgroundBitmap), geometry());
        const QRect area = contentsRect();
        const int flags = int(alignment()) | Qt::TextSingleLine;
        painter.fillRect(painter.boundingRect(area, flags, text()).intersected(area), kStaticBackground);
        painter.setPen(Qt::white);
        painter.drawText(area, flags, text());
    }
};

QString editStyle(const char* type)
{
    return QStringLiteral("%1 { background-color: rgb(61,89,123); color: white; border: none; padding: 0px; }")
        .arg(QLatin1String(type));
}

}  // namespace

CInformation::CInformation(QWidget* parent)
    : QDialog(parent), m_reach(std::make_shared<MapReachability>())
{
    // A child panel inside the main window, not a window of its own.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kPanelSize);
    createControls();
    // Batches come from the loader's thread; each is handed to this panel's
    // thread. The loader goes first at destruction, so none arrives later.
    m_routeLoader = std::make_unique<RouteLoader>([this](std::uint64_t generation, std::vector<LoadedRoute> batch,
                                                         bool) {
        auto routes = std::make_shared<const std::vector<LoadedRoute>>(std::move(batch));
        QMetaObject::invokeMethod(
            this, [this, generation, routes] { onRoutesLoaded(generation, *routes); }, Qt::QueuedConnection);
    });
}

CInformation::~CInformation()
{
    m_routeLoader.reset();
}

void CInformation::createControls()
{
    m_previousButton = new CControlButton(this, kPreviousButton);
    m_previousButton->SetFaceBitmaps(185, 184, 185);
    m_nextButton = new CControlButton(this, kNextButton);
    m_nextButton->SetFaceBitmaps(183, 186, 183);
    for (CControlButton* button : {m_previousButton, m_nextButton})
        button->setFocusPolicy(Qt::NoFocus);

    m_currentRecordCaption = new PanelStatic(QStringLiteral("-----Current Record-----"), this);
    SetControlId(m_currentRecordCaption, kCurrentRecordCaption);
    m_currentRecordCaption->hide();

    m_recordText = new QTextEdit(this);
    SetControlId(m_recordText, kRecordText);
    m_recordText->setReadOnly(true);
    m_recordText->setAcceptRichText(false);
    m_recordText->setFrameShape(QFrame::NoFrame);
    m_recordText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_recordText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_recordText->document()->setDefaultTextOption(centred);
    m_recordText->setStyleSheet(editStyle("QTextEdit"));

    m_eventCaption = new PanelStatic(QStringLiteral("Event:"), this);
    SetControlId(m_eventCaption, kEventCaption);
    m_eventCaption->hide();

    m_eventText = new QLineEdit(this);
    SetControlId(m_eventText, kEventText);
    m_eventText->hide();

    m_resolutionCaption = new PanelStatic(UiText(kTextResolution), this);
    SetControlId(m_resolutionCaption, kResolutionCaption);
    m_resolutionCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);

    m_resolutionText = new QLineEdit(this);
    SetControlId(m_resolutionText, kResolutionText);
    m_resolutionText->setReadOnly(true);
    m_readoutFont = m_resolutionText->font();

    m_clockText = new QLineEdit(this);
    m_clockText->setReadOnly(true);
    m_clockText->setFocusPolicy(Qt::NoFocus);
    m_clockText->setAlignment(Qt::AlignCenter);
    m_clockText->hide();

    for (QLineEdit* edit : {m_eventText, m_resolutionText, m_clockText}) {
        edit->setFrame(false);
        edit->setStyleSheet(editStyle("QLineEdit"));
    }

    m_browser = new CWebBrowser2(this);
    SetControlId(m_browser, kBrowser);

    for (const Place& p : kPlaces) {
        if (QWidget* control = FindControl(this, p.id))
            control->setGeometry(p.x, p.y, p.width, p.height);
    }

    RelabelInformationPanel();

    // The message map of the panel.
    connect(m_previousButton, &QAbstractButton::clicked, this, &CInformation::onPrevious);
    connect(m_nextButton, &QAbstractButton::clicked, this, &CInformation::onNext);
    connect(m_browser, &CWebBrowser2::DocumentComplete, this, &CInformation::OnDocumentComplete);
    connect(m_browser, &CWebBrowser2::RouteClicked, this, &CInformation::onRouteClicked);
}

void CInformation::SetFolders(const QString& programDirectory, const QString& tempDirectory)
{
    m_programDirectory = programDirectory;
    m_tempDirectory = tempDirectory;
}

void CInformation::SetReadoutFont(const QFont& font)
{
    m_readoutFont = font;
    m_recordText->setFont(font);
    m_eventText->setFont(font);
    m_resolutionText->setFont(font);
}

void CInformation::RefreshRecordInfo()
{
    QString record = CurrentRecordIndex < 0
                         ? QStringLiteral("Record: %1").arg(CurrentRecordName)
                         : QStringLiteral("No.%1 Record: %2").arg(CurrentRecordNumber, CurrentRecordName);
    m_recordText->setPlainText(record);
    if (!m_sensorAxes.isEmpty()) {
        // A smaller, quieter line under the name: the box is three lines high and a long
        // name takes two.
        QFont font = m_recordText->font();
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(9, font.pixelSize() * 4 / 5));
        else
            font.setPointSizeF(std::max(7.0, font.pointSizeF() * 0.8));
        QTextCharFormat note;
        note.setFont(font);
        note.setForeground(kSensorAxesColour);
        QTextCursor cursor(m_recordText->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock(cursor.blockFormat(), note);
        cursor.insertText(m_sensorAxes, note);
    }
    const QString resolution =
        QString::asprintf("%u*%u", static_cast<unsigned>(m_videoSize.width()), static_cast<unsigned>(m_videoSize.height()));
    // The box keeps its size: a wide resolution is drawn narrower, never cut off.
    const int textWidth = m_resolutionText->contentsRect().width() - 2 * kLineEditTextMargin;
    m_resolutionText->setFont(FontFittingWidth(m_readoutFont, resolution, textWidth));
    m_resolutionText->setText(resolution);
    m_resolutionText->setCursorPosition(0);

    // A neighbour must be a row of the list; a stale index (a list that has
    // shrunk since) enables neither direction past the list's end.
    const int index = CurrentRecordIndex;
    m_nextButton->setEnabled(index >= 0 && index + 1 < RecordCount);
    m_previousButton->setEnabled(index > 0 && index < RecordCount);
}

void CInformation::ShowDriveSummary(const QString& line)
{
    if (line == m_driveSummary)
        return;
    m_driveSummary = line;
    sendRouteScript(SetDriveNoteScript(line));
}

void CInformation::ShowSensorAxes(const QString& line)
{
    if (line == m_sensorAxes)
        return;
    m_sensorAxes = line;
    RefreshRecordInfo();
}

void CInformation::ShowPlayingClock(const QString& text)
{
    if (text.isEmpty()) {
        m_clockText->hide();
        return;
    }
    // Between the row's camera mark and the resolution caption's text, which
    // is right-aligned and as long as the language makes it.
    const QString caption = m_resolutionCaption->text();
    if (caption != m_clockPlacedFor || m_clockText->isHidden()) {
        m_clockPlacedFor = caption;
        constexpr int kLeft = 40, kMaxWidth = 132, kGap = 6;
        const QRect captionBox = m_resolutionCaption->geometry();
        const int captionLeft = captionBox.right() - m_resolutionCaption->fontMetrics().horizontalAdvance(caption);
        const int width = std::clamp(captionLeft - kGap - kLeft, 0, kMaxWidth);
        m_clockText->setGeometry(kLeft, captionBox.y(), width, captionBox.height());
        // Every clock text is as wide as this one: fitted once, not at every tick.
        m_clockText->setFont(FontFittingWidth(m_readoutFont, QStringLiteral("0000-00-00 00:00:00"),
                                              width - 2 * kLineEditTextMargin - 2));
    }
    if (m_clockText->text() != text)
        m_clockText->setText(text);
    m_clockText->show();
}

QString CInformation::PlayingClockText() const
{
    return m_clockText->isHidden() ? QString() : m_clockText->text();
}

void CInformation::RelabelInformationPanel()
{
    m_resolutionCaption->setText(UiText(kTextResolution));
    m_nextButton->setToolTip(UiText(kTextNextRecord));
    m_previousButton->setToolTip(UiText(kTextPreviousRecord));
    sendRouteScript(SetOfflineTextScript(PlayerText(kPlayerTextMapOffline)));
    if (m_noPosition)
        sendRouteScript(SetNoteScript(PlayerText(kPlayerTextNoPosition)));
    if (!m_driveSummary.isEmpty())
        sendRouteScript(SetDriveNoteScript(m_driveSummary));
}

void CInformation::ShowNoPosition(bool show)
{
    // Asked again on every display tick while a log is missing: said once.
    if (show == m_noPosition)
        return;
    m_noPosition = show;
    sendRouteScript(SetNoteScript(show ? PlayerText(kPlayerTextNoPosition) : QString()));
}

void CInformation::onPrevious()
{
    // Checked at the press itself: the buttons' enabled states are only
    // refreshed when the next recording starts, and a quick second press must
    // not step before the first row.
    if (CurrentRecordIndex - 1 < 0 || CurrentRecordIndex - 1 >= RecordCount)
        return;
    emit previousRequested();
}

void CInformation::onNext()
{
    if (CurrentRecordIndex + 1 < 0 || CurrentRecordIndex + 1 >= RecordCount)
        return;
    emit nextRequested();
}

void CInformation::GenerateMapPage(int language)
{
    const MapPageResult page = GenerateMapPageFile(m_programDirectory, m_tempDirectory, language);
    if (!page.templateRead) {
        // The browser keeps its page and no probe starts; the caller goes on.
        // The same trouble is reported once, not at every recording opened.
        const QString text = page.error.isEmpty()
                                 ? QStringLiteral("The map page template \"%1\" could not be read.")
                                       .arg(QDir(m_programDirectory).filePath(QLatin1String(kMapTemplateFileName)))
                                 : page.error;
        if (text != m_lastTemplateWarning) {
            m_lastTemplateWarning = text;
            UiSeam::Warn(this, QStringLiteral("Kestrelview"), text);
        }
        return;
    }
    m_lastTemplateWarning.clear();
    m_mapPagePath = page.pagePath;
    m_pageWaiting = true;
    // The browser engine is the largest part of the player: it starts when
    // the map first shows, and loads the newest page then.
    if (m_mapShown)
        loadWaitingPage();
}

void CInformation::loadWaitingPage()
{
    if (!m_pageWaiting)
        return;
    m_pageWaiting = false;
    m_browser->SetSilent(true);
    m_browser->Navigate(m_mapPagePath);
    m_pageLoading = true;
    m_reach->mapReachable.store(0);
    StartConnectivityProbe();
}

void CInformation::StartConnectivityProbe()
{
    LaunchConnectivityProbe(m_reach, m_probeTarget);
}

void CInformation::OnDocumentComplete()
{
    if (m_browser->HasDocument())
        m_hasDocument = true;
    m_pageLoading = false;
    sendWholeRouteState();
}

void CInformation::ShowRecordingRoute(const QString& recordPath)
{
    m_currentRoute = LoadedRoute();
    m_currentRoute.recordPath = recordPath;
    m_currentRouteLoaded = false;
    // What was said of the recording before's axes is no word about this one.
    m_sensorAxes.clear();
    m_timedRoute = false;
    m_neighbourRoutes.clear();
    m_driveRoutePaths.clear();
    m_routeSample = -1;
    // At once, before any position of the new recording reaches the page.
    sendRouteScript(SetRouteScript(0, {}));
    ShowNoPosition(false);

    // The neighbours are the rows around the playing recording's own row,
    // found by its path: the list's current row may point elsewhere (a play
    // after the open-file command, a list loaded since).
    const RecordRowStore& rows = ActiveRecordRowStore();
    const auto rowPath = [&](int row) { return RecordFolder + rows.cell(row, RecordRowStore::kFileNameColumn); };
    int playingRow = -1;
    for (int row = 0; row < rows.rowCount() && playingRow < 0; ++row)
        if (rowPath(row) == recordPath)
            playingRow = row;
    std::vector<RouteRequest> requests;
    requests.push_back({recordPath, 0, 0});
    for (int row : NearbyRows(rows.rowCount(), playingRow, kNeighbourRoutes)) {
        const QString path = rowPath(row);
        if (path != recordPath)
            requests.push_back({path, int(requests.size()), kNeighbourRoutePoints});
    }
    m_routeGeneration = m_routeLoader->Load(std::move(requests));
}

void CInformation::ShowTimedRoute(const QString& recordPath, const TimedTrack& track, double durationSeconds)
{
    if (recordPath.isEmpty() || recordPath != m_currentRoute.recordPath)
        return;  // a recording that no longer plays
    std::vector<RoutePoint> points = ThinRoute(ExtractTimedRoute(track, durationSeconds), kTimedRoutePoints);
    // Every delivery and every nudge of an added track asks again; the page
    // redraws and refits only for a route that changed.
    if (m_timedRoute && points == m_currentRoute.points)
        return;
    m_timedRoute = true;
    m_currentRouteLoaded = true;
    m_currentRoute.logRead = false;
    m_currentRoute.sampleCount = static_cast<int>(track.size());
    m_currentRoute.points = std::move(points);
    // SetRoute drops the page's neighbours as well: they go again.
    sendWholeRouteState();
}

void CInformation::UpdateRouteMarker(int sampleIndex, int recordAsMile, int showKmh)
{
    const QString unitScript =
        SetRouteUnitScript(showKmh != 0 ? "km/h" : "mph", DisplayedSpeed(1.0, recordAsMile, showKmh));
    if (unitScript != m_routeUnitScript) {
        m_routeUnitScript = unitScript;
        sendRouteScript(unitScript);
    }
    if (sampleIndex != m_routeSample) {
        m_routeSample = sampleIndex;
        sendRouteScript(SetRouteSampleScript(sampleIndex));
    }
}

void CInformation::onRoutesLoaded(std::uint64_t generation, const std::vector<LoadedRoute>& batch)
{
    // A batch of an earlier recording's request has nothing to do here now.
    if (generation != m_routeGeneration)
        return;
    std::vector<NeighbourRoute> added;
    const std::size_t firstNew = m_neighbourRoutes.size();
    for (const LoadedRoute& route : batch) {
        if (route.routeId == 0) {
            // The log's route, empty without one, never covers a timed route.
            if (m_timedRoute)
                continue;
            m_currentRoute = route;
            m_currentRouteLoaded = true;
            sendRouteScript(SetRouteScript(0, route.points));
            if (m_routeSample >= 0)
                sendRouteScript(SetRouteSampleScript(m_routeSample));
        } else if (!route.points.empty() && !m_driveRoutePaths.contains(route.recordPath)) {
            m_neighbourRoutes.push_back(route);
        }
    }
    for (std::size_t i = firstNew; i < m_neighbourRoutes.size(); ++i)
        added.emplace_back(m_neighbourRoutes[i].routeId, &m_neighbourRoutes[i].points);
    if (!added.empty())
        sendRouteScript(AddNeighbourRoutesScript(added));
}

void CInformation::ShowDriveRoutes(std::vector<LoadedRoute> routes)
{
    if (m_currentRoute.recordPath.isEmpty())
        return;  // nothing plays
    // Ids above any the loader gives a neighbour (one per listed row).
    constexpr int kFirstDriveRouteId = 1 << 24;
    QStringList paths;
    for (std::size_t i = 0; i < routes.size(); ++i) {
        routes[i].routeId = kFirstDriveRouteId + int(i);
        paths.push_back(routes[i].recordPath);
    }
    std::erase_if(m_neighbourRoutes, [&](const LoadedRoute& route) {
        return route.routeId >= kFirstDriveRouteId || paths.contains(route.recordPath);
    });
    for (LoadedRoute& route : routes) {
        if (!route.points.empty() && route.recordPath != m_currentRoute.recordPath)
            m_neighbourRoutes.push_back(std::move(route));
    }
    m_driveRoutePaths = paths;
    // The page drops its neighbours with the playing route and takes them all again.
    sendWholeRouteState();
}

void CInformation::onRouteClicked(int routeId, int sampleIndex)
{
    const LoadedRoute* route = nullptr;
    if (routeId == 0 && m_currentRouteLoaded)
        route = &m_currentRoute;
    for (const LoadedRoute& neighbour : m_neighbourRoutes)
        if (routeId != 0 && neighbour.routeId == routeId)
            route = &neighbour;
    // The page is ours, but what it sends is checked all the same.
    if (!route || sampleIndex < 0 || sampleIndex >= route->sampleCount)
        return;
    if (route == &m_currentRoute && m_timedRoute) {
        emit TimedRouteSampleClicked(route->recordPath, sampleIndex);
        return;
    }
    emit RouteSampleClicked(route->recordPath, sampleIndex, route->sampleCount);
}

void CInformation::sendRouteScript(const QString& script)
{
    if (m_hasDocument && !m_pageLoading)
        m_browser->ExecScript(script);
}

void CInformation::sendWholeRouteState()
{
    sendRouteScript(SetOfflineTextScript(PlayerText(kPlayerTextMapOffline)));
    if (!m_routeUnitScript.isEmpty())
        sendRouteScript(m_routeUnitScript);
    if (m_noPosition)
        sendRouteScript(SetNoteScript(PlayerText(kPlayerTextNoPosition)));
    if (!m_driveSummary.isEmpty())
        sendRouteScript(SetDriveNoteScript(m_driveSummary));
    if (m_currentRoute.recordPath.isEmpty())
        return;  // no recording has started yet
    sendRouteScript(SetRouteScript(0, m_currentRouteLoaded ? m_currentRoute.points : std::vector<RoutePoint>()));
    std::vector<NeighbourRoute> all;
    for (const LoadedRoute& route : m_neighbourRoutes)
        all.emplace_back(route.routeId, &route.points);
    // A drive is seen whole; the list's neighbours only where they touch the view.
    if (!all.empty())
        sendRouteScript(AddNeighbourRoutesScript(all, !m_driveRoutePaths.isEmpty()));
    if (m_routeSample >= 0)
        sendRouteScript(SetRouteSampleScript(m_routeSample));
}

void CInformation::UpdateMapPosition(double latitude, double longitude)
{
    if (m_reach->mapReachable.load() == 0 || mapUpdateBusy)
        return;
    mapUpdateBusy = true;
    const MapOffsets offsets = ReadManualFix(QDir(m_programDirectory).filePath(QLatin1String(kManualFixFileName)));
    const QString script = SetLocationScript(latitude + offsets.latitude, longitude + offsets.longitude);
    if (m_hasDocument)
        m_browser->ExecScript(script);
    mapUpdateBusy = false;
}

void CInformation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(0, 0, SkinPixmap(kBackgroundBitmap));
}

void CInformation::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    setMask(PanelOutlineRegion());
}

void CInformation::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog; this one is a panel, so the main window decides.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CInformation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The main window hides and shows the panel to have it repainted; the
    // browser follows at once.
    if (m_browser)
        m_browser->repaint();
    if (!m_mapShown) {
        m_mapShown = true;
        // After the panel has painted: the engine's start takes a moment.
        QTimer::singleShot(0, this, &CInformation::loadWaitingPage);
    }
}
