#include "views/mail/MailHtmlView.h"

#include "design/UrlOpener.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace zelk {

namespace {

bool isLinkClick(int navigationType)
{
    return navigationType == QWebEnginePage::NavigationTypeLinkClicked;
}

} // namespace

// The view's page: every navigation through the view's rules; a new window is a throwaway
// page whose first navigation is decided as a link of this one and then goes.
class MailHtmlView::Page : public QWebEnginePage
{
public:
    Page(MailHtmlView *view, QWebEngineProfile *profile, bool throwaway)
        : QWebEnginePage(profile, view), m_view(view), m_throwaway(throwaway)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!m_throwaway)
            return m_view->accepts(url, type, isMainFrame);
        if (!m_decided) {
            m_decided = true;
            if (isLinkClick(type))
                m_view->clicked(url);
            deleteLater();
        }
        return false;
    }

    QWebEnginePage *createWindow(WebWindowType) override
    {
        return new Page(m_view, profile(), true);
    }

    // What the policy refused is no news: the mail's own console stays out of the program's output.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    MailHtmlView *m_view;
    bool m_throwaway;
    bool m_decided = false;
};

// Serves the current page at its address; any other address of the scheme is not found.
class MailHtmlView::Handler : public QWebEngineUrlSchemeHandler
{
public:
    explicit Handler(MailHtmlView *view) : QWebEngineUrlSchemeHandler(view), m_view(view) {}

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (job->requestUrl() != m_view->m_pageUrl || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *body = new QBuffer(job);
        body->setData(m_view->m_bytes);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
    }

private:
    MailHtmlView *m_view;
};

// Passes the current page's own request and, while images are shown, https images; blocks
// every other request the page makes.
class MailHtmlView::Interceptor : public QWebEngineUrlRequestInterceptor
{
public:
    explicit Interceptor(MailHtmlView *view) : QWebEngineUrlRequestInterceptor(view), m_view(view) {}

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const bool own = url == m_view->m_pageUrl &&
                         info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
        const bool image = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage &&
                           (url.scheme() == u"data" || (m_view->m_showsImages && url.scheme() == u"https"));
        info.block(!own && !image);
    }

private:
    MailHtmlView *m_view;
};

void MailHtmlView::prepareEngine()
{
    QWebEngineUrlScheme mail(scheme);
    mail.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Not a secure scheme: the engine would otherwise upgrade http images to https ones.
    QWebEngineUrlScheme::registerScheme(mail);
}

void MailHtmlView::prepareWindow(QWidget *window)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb" && !platform.startsWith(u"wayland"))
        return;
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return;
    QOpenGLContext probe;
    if (!probe.create())
        return;
    // The web view draws through a widget of this kind: one, never shown, is enough for the
    // window to be made for it.
    auto *surface = new QQuickWidget(window);
    surface->setObjectName(QStringLiteral("webSurface"));
    surface->hide();
}

MailHtmlView::MailHtmlView(QWidget *parent)
    : QWebEngineView(parent), opener([](const QUrl &url) { UrlOpener::open(url); })
{
    // No storage name: off the record, nothing written to disk, gone with the view.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    m_handler = new Handler(this);
    m_profile->installUrlSchemeHandler(scheme, m_handler);
    m_interceptor = new Interceptor(this);
    m_page = new Page(this, m_profile, false);
    m_page->setUrlRequestInterceptor(m_interceptor);
    m_page->setBackgroundColor(Qt::white);
    setPage(m_page);
}

MailHtmlView::~MailHtmlView()
{
    // The pages (the throwaway ones too) go before the profile they were made with.
    const QList<Page *> pages = findChildren<Page *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(pages);
}

QString MailHtmlView::pageText(const QString &html, bool showsImages)
{
    const QString policy = QStringLiteral("default-src 'none'; img-src ") +
                           (showsImages ? QStringLiteral("data: https:") : QStringLiteral("data:")) +
                           QStringLiteral("; style-src 'unsafe-inline'; font-src data:; base-uri 'none'; form-action 'none'");
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">\n"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"") +
           policy +
           QStringLiteral("\">\n"
                          "<meta name=\"color-scheme\" content=\"light\">\n"
                          "<style>html{background:#fff}body{margin:16px;font:14px -apple-system,sans-serif;"
                          "color:#1d1d1f;word-wrap:break-word}img{max-width:100%;height:auto}</style>\n"
                          "</head><body>") +
           html + QStringLiteral("</body></html>");
}

std::optional<QUrl> MailHtmlView::outside(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == u"http" || scheme == u"https")
        return url;
    if (scheme != u"mailto")
        return std::nullopt;
    // A mail program may honour more fields (attach= sends a local file): only these go on.
    static const QStringList kept{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                  QStringLiteral("subject"), QStringLiteral("body")};
    QUrlQuery query;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded))
        if (kept.contains(QUrl::fromPercentEncoding(key.toUtf8()).toLower()))
            query.addQueryItem(key, value);
    QUrl out = url;
    out.setFragment(QString());
    out.setQuery(query.isEmpty() ? QString() : query.query(QUrl::FullyEncoded));
    return out;
}

void MailHtmlView::showMail(const QString &html, bool showsImages)
{
    QString text = pageText(html, showsImages);
    if (text == m_loaded)
        return;
    m_loaded = std::move(text);
    m_bytes = m_loaded.toUtf8();
    m_showsImages = showsImages;
    m_pageUrl = QUrl(QString::fromLatin1(scheme) + u':' + QUuid::createUuid().toString(QUuid::WithoutBraces));
    ++m_loads;
    m_page->load(m_pageUrl);
}

bool MailHtmlView::accepts(const QUrl &url, int navigationType, bool isMainFrame)
{
    if (isMainFrame && url == m_pageUrl &&
        (navigationType == QWebEnginePage::NavigationTypeTyped || navigationType == QWebEnginePage::NavigationTypeOther))
        return true;
    if (isLinkClick(navigationType))
        clicked(url);
    return false;
}

void MailHtmlView::clicked(const QUrl &url)
{
    if (const std::optional<QUrl> leaving = outside(url); leaving && opener)
        opener(*leaving);
}

} // namespace zelk
