#pragma once
// The embedded web browser of the information panel (control 1027): a thin
// wrapper round one QWebEngineView, made with the first page it is sent to
// (the engine's processes start then, not with the panel). It is the only
// place in the program that includes Qt WebEngine; everything else sees this
// small interface. Every
// browser of the process shares one profile, whose disk cache in the user's
// cache folder keeps the map tiles once fetched. Owned by its parent panel;
// user-interface thread only.
//
// The page it shows is trusted with nothing: a local file is shown through
// the program's own URL scheme, which serves that file and the map library
// and no other file of the disk; the view stays on that page (any other link
// goes to the desktop's browser); and the web channel to the player exists in
// that page only.
#include <QElapsedTimer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

class MapWebPage;
class PageBridge;
class QWebChannel;
class QWebEngineView;

class CWebBrowser2 : public QWidget {
    Q_OBJECT
public:
    // User-Agent sent with every request; tile services ask clients to name themselves.
    static constexpr const char* kUserAgent = "Kestrelview/1.0 (+dash-camera player)";

    explicit CWebBrowser2(QWidget* parent = nullptr);
    ~CWebBrowser2() override;

    // Call first thing in main(), before the QApplication exists: the browser
    // engine reads its switches from the environment once, at its start.
    static void PrepareEnvironment();

    // Starts loading a local file and returns at once; DocumentComplete follows.
    // The page may load the map library ("leaflet/leaflet.js", "leaflet/leaflet.css",
    // "leaflet/images/...", relative to itself) and nothing else of the disk.
    void Navigate(const QString& localPath);
    // Where the map library is looked for, first found wins: the program's own
    // copy ("leaflet" beside the program), then Debian's.
    static QStringList MapLibraryFolders();
    // Opens a link the page's user followed in the desktop's browser; by
    // default xdg-open's choice. Only web links (http, https) are passed on,
    // and only one for each click of the user's in the view: a page's script
    // alone opens nothing.
    void SetLinkOpener(std::function<void(const QUrl&)> opener);
    // true: the page shows no dialogs (alert, confirm, prompt) and its console
    // output is dropped.
    void SetSilent(bool silent);
    bool Silent() const { return m_silent; }
    // true once the browser engine runs for this view: from the first
    // Navigate on. Until then no engine process exists on its account.
    bool IsStarted() const;
    // true once a page has finished loading; stays true while a new page loads.
    bool HasDocument() const { return m_hasDocument; }
    // Runs script text in the loaded page; fire and forget.
    void ExecScript(const QString& script);
    // The path last given to Navigate.
    QString CurrentPath() const { return m_path; }
    // Where the shared profile caches what pages fetch; empty when it keeps
    // its cache in memory only (no usable cache folder).
    static QString CachePath();

    // For tests: runs script and hands its result to the callback (on the
    // user-interface thread, later).
    void EvaluateForTest(const QString& script, std::function<void(const QVariant&)> callback);

signals:
    // A page finished loading successfully.
    void DocumentComplete();
    // The page asked for a sample of one of its routes (the user clicked it).
    void RouteClicked(int routeId, int sampleIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startEngine();
    void onLoadFinished(bool ok);
    void openOutside(const QUrl& url);

    MapWebPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    PageBridge* m_bridge = nullptr;
    QWebEngineView* m_view = nullptr;
    QString m_path;
    // Names this browser's page in the program's scheme.
    QString m_token;
    std::function<void(const QUrl&)> m_linkOpener;
    // Since the user's last click in the view; invalid once a link used it.
    QElapsedTimer m_sinceClick;
    bool m_silent = false;
    bool m_hasDocument = false;
};
