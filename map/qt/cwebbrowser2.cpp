#include "cwebbrowser2.h"

#include "mapcache.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBrowser, "kestrel.map")

namespace {

// The program's own scheme: kestrel://map/<browser>/<page file name>, the
// map library under kestrel://map/<browser>/leaflet/.
constexpr char kPageScheme[] = "kestrel";
constexpr char kPageHost[] = "map";
constexpr char kMapLibrary[] = "leaflet";
// Far above any page or library file; a file beyond it is not served.
constexpr qint64 kMaxServedBytes = 8LL * 1024 * 1024;
// How long after a click in the view the link it followed may still open.
constexpr qint64 kClickOpensLinkMs = 5000;

bool isWebLink(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

// The map page, shown through the program's scheme, and what its user may do:
// while silent it shows none of the dialogs a script can raise and keeps the
// script console quiet (the map page must never stop the player with a
// dialog of its own); the view never leaves the page, and a link the user
// follows opens in the desktop's browser instead.
class MapWebPage : public QWebEnginePage {
public:
    MapWebPage(QWebEngineProfile* profile, QObject* parent, std::function<void(const QUrl&)> openOutside)
        : QWebEnginePage(profile, parent), m_openOutside(std::move(openOutside))
    {
    }

    bool silent = false;
    // The one page this view may show.
    QUrl pageUrl;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && url.adjusted(QUrl::RemoveFragment) == pageUrl)
            return true;
        if (isMainFrame && type == NavigationTypeLinkClicked)
            m_openOutside(url);
        return false;
    }
    // A link that asks for a window of its own: a page without a view takes
    // the request, passes its address on and goes.
    QWebEnginePage* createWindow(WebWindowType) override
    {
        return new LinkCatcher(profile(), this, m_openOutside);
    }
    void javaScriptAlert(const QUrl& origin, const QString& msg) override
    {
        if (!silent)
            QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override
    {
        return silent ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override
    {
        return silent ? false : QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override
    {
        if (!silent)
            qCDebug(lcBrowser) << "page console:" << sourceID << lineNumber << message << int(level);
    }

private:
    class LinkCatcher : public QWebEnginePage {
    public:
        LinkCatcher(QWebEngineProfile* profile, QObject* parent, std::function<void(const QUrl&)> openOutside)
            : QWebEnginePage(profile, parent), m_openOutside(std::move(openOutside))
        {
        }

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
        {
            if (isMainFrame && !m_done) {
                m_done = true;
                m_openOutside(url);
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void(const QUrl&)> m_openOutside;
        bool m_done = false;
    };

    std::function<void(const QUrl&)> m_openOutside;
};

// The one object a page can reach through the web channel ("kestrel"): it
// passes route clicks on, from the map page only, and offers nothing else.
class PageBridge : public QObject {
    Q_OBJECT
public:
    PageBridge(CWebBrowser2* browser, MapWebPage* page) : QObject(browser), m_browser(browser), m_page(page) {}

    Q_INVOKABLE void routeClicked(int routeId, int sampleIndex)
    {
        if (m_page->url().adjusted(QUrl::RemoveFragment) != m_page->pageUrl)
            return;
        emit m_browser->RouteClicked(routeId, sampleIndex);
    }

private:
    CWebBrowser2* m_browser;
    MapWebPage* m_page;
};

// Serves the program's scheme: to each browser the one local file it was
// sent to, and to every page the map library's few files, from the folders
// MapLibraryFolders names. Nothing else of the disk is reachable, whatever
// the path asks for.
class MapPageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // The local file each browser shows, by its token.
    QHash<QString, QString> pages;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        const QStringList parts = url.path(QUrl::FullyDecoded).split(u'/');
        QString file;
        QByteArray type;
        if (job->requestMethod() == "GET" && url.host() == QLatin1String(kPageHost) && parts.size() >= 3
            && parts[0].isEmpty() && pages.contains(parts[1])) {
            const QString page = pages.value(parts[1]);
            if (parts.size() == 3 && parts[2] == QFileInfo(page).fileName()) {
                file = page;
                type = "text/html";
            } else if (parts[2] == QLatin1String(kMapLibrary)) {
                file = libraryFile(parts.mid(3), type);
            }
        }
        QFile source(file);
        const QFileInfo info(file);
        if (file.isEmpty() || !info.isFile() || info.size() > kMaxServedBytes || !source.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(source.read(kMaxServedBytes));
        job->reply(type, body);
    }

private:
    // The map library's script, style sheet and the style sheet's pictures,
    // by name only; empty for anything else.
    static QString libraryFile(const QStringList& name, QByteArray& type)
    {
        static const QRegularExpression picture(QStringLiteral("^[A-Za-z0-9_-]+\\.png$"));
        QString relative;
        if (name == QStringList{QStringLiteral("leaflet.js")}) {
            type = "text/javascript";
            relative = name[0];
        } else if (name == QStringList{QStringLiteral("leaflet.css")}) {
            type = "text/css";
            relative = name[0];
        } else if (name.size() == 2 && name[0] == QLatin1String("images") && picture.match(name[1]).hasMatch()) {
            type = "image/png";
            relative = name.join(u'/');
        } else {
            return {};
        }
        for (const QString& folder : CWebBrowser2::MapLibraryFolders()) {
            const QString path = QDir(folder).filePath(relative);
            if (QFileInfo(path).isFile())
                return path;
        }
        return {};
    }
};

namespace {

// Tiles are small; this keeps several thousand of them.
constexpr qint64 kHttpCacheBytes = 200LL * 1024 * 1024;

// The shared profile's server of the program's scheme; it goes with the profile.
QPointer<MapPageSchemeHandler> pageServer;

bool envIs(const char* name, const char* value)
{
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

void appendChromiumFlag(const char* flag)
{
    const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    std::string flags = current ? current : "";
    if (flags.find(flag) != std::string::npos)
        return;
    if (!flags.empty())
        flags += ' ';
    flags += flag;
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

// The profile every browser of the process shares, made on first use and
// owned by the application object, so it outlives every page. Its cache and
// storage live in the user's cache folder, private to the user; when that
// folder cannot be made, the cache stays in memory.
QWebEngineProfile* sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    const QString folder = MapCacheFolder();
    const bool onDisk = !folder.isEmpty() && QDir().mkpath(folder)
                        && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (onDisk) {
        profile = new QWebEngineProfile(QStringLiteral("kestrelview"), QCoreApplication::instance());
        profile->setCachePath(folder);
        profile->setPersistentStoragePath(folder + QStringLiteral("/profile"));
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setHttpCacheMaximumSize(kHttpCacheBytes);
    } else {
        qCWarning(lcBrowser) << "no cache folder for the map; tiles are kept in memory only";
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    }
    profile->setHttpUserAgent(QString::fromLatin1(CWebBrowser2::kUserAgent));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    if (!QWebEngineUrlScheme::schemeByName(kPageScheme).name().isEmpty()) {
        pageServer = new MapPageSchemeHandler(profile);
        profile->installUrlSchemeHandler(kPageScheme, pageServer);
    } else
        qCWarning(lcBrowser) << "CWebBrowser2::PrepareEnvironment was not called; no page can be shown";
    return profile;
}

MapPageSchemeHandler* pageSchemeHandler()
{
    sharedProfile();
    return pageServer;
}

}  // namespace

QString CWebBrowser2::CachePath()
{
    QWebEngineProfile* profile = sharedProfile();
    return profile->isOffTheRecord() ? QString() : profile->cachePath();
}

void CWebBrowser2::PrepareEnvironment()
{
    // The browser engine shares GL contexts with the widgets; Qt wants this
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The program's scheme, known to the browser engine before it starts.
    if (QWebEngineUrlScheme::schemeByName(kPageScheme).name().isEmpty()) {
        QWebEngineUrlScheme scheme(kPageScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    // Chromium refuses to start its sandbox as root.
    if (geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // One small page needs one renderer. Without the sandbox the zygotes,
    // which exist to fork sandboxed renderers, only hold memory: two helper
    // processes of about 50 MB each. With it they are required.
    appendChromiumFlag("--renderer-process-limit=1");
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (envIs("QTWEBENGINE_DISABLE_SANDBOX", "1") || (flags && std::strstr(flags, "--no-sandbox")))
        appendChromiumFlag("--no-zygote");
    // Without a display server there is no GPU to ask for.
    const bool headless = envIs("QT_QPA_PLATFORM", "offscreen") || envIs("QT_QPA_PLATFORM", "minimal")
                          || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
    if (headless)
        appendChromiumFlag("--disable-gpu");
    // The map view is drawn by Qt Quick's software renderer into the window's
    // own backing store. With the GL renderer, Qt composes the whole window
    // through OpenGL at every update, and the video updates it 30 times a
    // second: that composition cost the player several times what decoding
    // the recording costs. The small map page needs no GPU. A user's own
    // choice of renderer is kept.
    if (!std::getenv("QT_QUICK_BACKEND") && !std::getenv("QSG_RHI_BACKEND"))
        setenv("QT_QUICK_BACKEND", "software", 1);
}

CWebBrowser2::CWebBrowser2(QWidget* parent) : QWidget(parent)
{
    static quint64 browsers = 0;
    m_token = QString::number(++browsers);
    m_linkOpener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool CWebBrowser2::IsStarted() const
{
    return m_page != nullptr;
}

// The engine's processes start with the first profile and page: made on the
// first Navigate, not with the panel, so a player whose map is never shown
// never pays for them.
void CWebBrowser2::startEngine()
{
    if (m_page)
        return;
    m_page = new MapWebPage(sharedProfile(), this, [this](const QUrl& url) { openOutside(url); });
    m_page->silent = m_silent;
    QWebEngineSettings* settings = m_page->settings();
    // The page is no local file: it reads nothing of the disk but what the
    // program's scheme serves, and its tiles come from the web.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setFocusPolicy(Qt::NoFocus);
    // A file dropped on the map would replace the map page: drops go on to
    // the window, which opens what was dropped.
    m_view->setAcceptDrops(false);
    // The map is clicked and dragged, never typed into: a click on it hands
    // the keyboard straight back, so the player's keys keep working.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!now || !m_view->isAncestorOf(now))
            return;
        QPointer<QWidget> back = old && !m_view->isAncestorOf(old) ? old : window();
        QTimer::singleShot(0, this, [back] {
            if (back)
                back->setFocus(Qt::OtherFocusReason);
        });
    });

    // The view's input widget comes and goes with its pages: the user's
    // clicks are seen on their way to it.
    qApp->installEventFilter(this);

    layout()->addWidget(m_view);
    if (isVisible())
        m_view->show();

    m_bridge = new PageBridge(this, m_page);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("kestrel"), m_bridge);
    // The page's own world, where its script runs; the channel's script is
    // this page's, not the shared profile's, so no other page gets it.
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (channelScript.open(QIODevice::ReadOnly)) {
        QWebEngineScript script;
        script.setName(QStringLiteral("qwebchannel"));
        script.setSourceCode(QString::fromUtf8(channelScript.readAll()));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        m_page->scripts().insert(script);
    } else {
        qCWarning(lcBrowser) << "the web channel script is missing; route clicks will not reach the player";
    }

    connect(m_page, &QWebEnginePage::loadFinished, this, &CWebBrowser2::onLoadFinished);
}

CWebBrowser2::~CWebBrowser2()
{
    if (!m_page)
        return;
    qApp->removeEventFilter(this);
    if (MapPageSchemeHandler* handler = pageSchemeHandler())
        handler->pages.remove(m_token);
    // The view before its page, and the page before the channel it uses.
    delete m_view;
    m_view = nullptr;
    delete m_page;
    m_page = nullptr;
}

void CWebBrowser2::Navigate(const QString& localPath)
{
    startEngine();
    m_path = localPath;
    const QFileInfo file(localPath);
    if (MapPageSchemeHandler* handler = pageSchemeHandler())
        handler->pages.insert(m_token, file.absoluteFilePath());
    QUrl url;
    url.setScheme(QString::fromLatin1(kPageScheme));
    url.setHost(QString::fromLatin1(kPageHost));
    url.setPath(u'/' + m_token + u'/' + file.fileName(), QUrl::DecodedMode);
    m_page->pageUrl = url;
    m_page->load(url);
}

QStringList CWebBrowser2::MapLibraryFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kMapLibrary)),
            QStringLiteral("/usr/share/javascript/leaflet")};
}

void CWebBrowser2::SetLinkOpener(std::function<void(const QUrl&)> opener)
{
    m_linkOpener = std::move(opener);
}

void CWebBrowser2::openOutside(const QUrl& url)
{
    const bool clicked = m_sinceClick.isValid() && m_sinceClick.elapsed() < kClickOpensLinkMs;
    if (!clicked || !isWebLink(url) || !m_linkOpener)
        return;
    m_sinceClick.invalidate();
    m_linkOpener(url);
}

bool CWebBrowser2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() && m_view
        && m_view->isAncestorOf(static_cast<QWidget*>(watched)))
        m_sinceClick.start();
    return QWidget::eventFilter(watched, event);
}

void CWebBrowser2::SetSilent(bool silent)
{
    m_silent = silent;
    if (m_page)
        m_page->silent = silent;
}

void CWebBrowser2::ExecScript(const QString& script)
{
    // Without a page there is nothing to run it in; the page's owner sends
    // its whole state once a page has loaded.
    if (m_page)
        m_page->runJavaScript(script);
}

void CWebBrowser2::EvaluateForTest(const QString& script, std::function<void(const QVariant&)> callback)
{
    if (!m_page) {
        QTimer::singleShot(0, this, [callback = std::move(callback)] {
            if (callback)
                callback(QVariant());
        });
        return;
    }
    m_page->runJavaScript(script, [callback = std::move(callback)](const QVariant& result) {
        if (callback)
            callback(result);
    });
}

void CWebBrowser2::onLoadFinished(bool ok)
{
    if (!ok)
        return;
    m_hasDocument = true;
    emit DocumentComplete();
}

#include "cwebbrowser2.moc"
