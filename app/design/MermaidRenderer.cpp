/*
 * Turns Mermaid source into pictures by drawing it in a hidden web view and grabbing the view.
 * request() queues a source, and drain() takes one at a time through draw(), poll(), measured()
 * and settle(), after which a callback records the outcome and posts the next turn. The view is
 * built when first needed and kept until the appearance changes; reset() then empties the stores
 * and raises m_generation, by which work under way learns that it is stale. prepareEngine() has to
 * run before the application object is created.
 */
#include "design/MermaidRenderer.h"

#include "design/Appearance.h"
#include "design/DesignResources.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <QStringDecoder>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <cmath>

namespace zelk {

namespace {

// The page's room in CSS pixels; the width also limits the drawing's container in pageText().
constexpr int pageWidth = 900;
constexpr int pageHeight = 600;
// Pixels per point of every picture.
constexpr qreal scale = 2;
// How long a resized page gets to lay out before it is taken, and how many takes that far
// apart must agree (a busy machine can hold back the page's next frame that long).
constexpr int layoutWaitMs = 80;
// The first take counts as one, so a picture needs at least three waits, 240 ms, after its frames
// are drawn.
constexpr int agreeingTakes = 3;
constexpr int pollMs = 5;

// The body of the async function that drawingScript() wraps. It gives the drawn box's width and
// height, rounded up, or null when Mermaid rejects the source. The catch block also removes the
// temporary element Mermaid leaves on an error, whose id is a "d" followed by the id passed to
// render().
const QStringList drawingLines{
    QStringLiteral("const output = document.getElementById('output');"),
    QStringLiteral("output.innerHTML = '';"),
    QStringLiteral("try {"),
    QStringLiteral("    const { svg } = await mermaid.render('zelk' + Date.now(), source);"),
    QStringLiteral("    output.innerHTML = svg;"),
    // A picture that may shrink to the page (its width "100%" and its natural width as
    // "max-width") is given that natural width, else it would shrink to the 300 pixels of an
    // SVG without a size; the page's 900 pixels still bound it.
    QStringLiteral("    const drawn = output.firstElementChild;"),
    QStringLiteral("    if (drawn && drawn.style.maxWidth) { drawn.style.width = drawn.style.maxWidth; drawn.style.maxWidth = '100%'; }"),
    QStringLiteral("    const box = output.firstElementChild.getBoundingClientRect();"),
    QStringLiteral("    return [Math.ceil(box.width), Math.ceil(box.height)];"),
    QStringLiteral("} catch (error) {"),
    QStringLiteral("    document.querySelectorAll('[id^=dzelk]').forEach(node => node.remove());"),
    QStringLiteral("    return null;"),
    QStringLiteral("}"),
};

} // namespace

// Refuses every navigation but the one load of the diagram page the renderer starts, and keeps
// the library's console to itself.
class MermaidRenderer::Page : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    void loadDiagramPage()
    {
        // The permit has to be given before load(), which leads to the check below.
        m_allowed = true;
        load(pageUrl());
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        const bool accept = m_allowed && isMainFrame && url == pageUrl();
        // The first request spends the permit whether it is accepted or not, so even a later load
        // of the same address is refused.
        m_allowed = false;
        return accept;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    bool m_allowed = false;
};

// Serves the diagram page at its one address and nothing else.
class MermaidRenderer::SchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    explicit SchemeHandler(MermaidRenderer *renderer) : QWebEngineUrlSchemeHandler(renderer), m_renderer(renderer) {}

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        // The page's bytes are empty until preparedView() has built them, so a request before that
        // is denied too.
        if (job->requestUrl() != pageUrl() || job->requestMethod() != QByteArrayLiteral("GET")
            || m_renderer->m_pageBytes.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // An option can take over the answer; it is handed the job and the bytes, and nothing more
        // is done here.
        if (m_renderer->m_options.serve) {
            m_renderer->m_options.serve(job, m_renderer->m_pageBytes);
            return;
        }
        // The buffer is a child of the job, so it lives as long as the reply reads from it and
        // goes with it.
        auto *body = new QBuffer(job);
        body->setData(m_renderer->m_pageBytes);
        job->reply(QByteArrayLiteral("text/html"), body);
    }

private:
    MermaidRenderer *m_renderer;
};

QUrl MermaidRenderer::pageUrl()
{
    return QUrl(QString::fromLatin1(scheme) + QStringLiteral(":diagram"));
}

void MermaidRenderer::prepareEngine()
{
    // Qt wants custom schemes registered, and the sharing of OpenGL contexts set, before the
    // application object exists.
    QWebEngineUrlScheme page(scheme);
    // The page's address has no host, only a scheme and a path, which is what this syntax stands
    // for.
    page.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    page.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(page);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

MermaidRenderer::MermaidRenderer(QObject *parent) : MermaidRenderer(Options{}, parent) {}

MermaidRenderer::MermaidRenderer(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    // No storage name: off the record, nothing written to disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_handler = new SchemeHandler(this);
    m_profile->installUrlSchemeHandler(scheme, m_handler);
    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // The colours are written into the page, so a change of appearance makes the page and its
    // pictures out of date.
    connect(&Appearance::shared(), &Appearance::changed, this, &MermaidRenderer::reset);
}

MermaidRenderer::~MermaidRenderer()
{
    // Pages go before their profile.
    delete m_view.data();
    // A pointer whose view is already gone reads as null, and deleting null does nothing. The
    // profile is a child of this object, so it is destroyed only after this body has run.
    delete m_loadingView.data();
    for (const QPointer<QWebEngineView> &view : std::as_const(m_retired))
        delete view.data();
}

// The application object must exist at the first call, which makes the renderer its child.
MermaidRenderer &MermaidRenderer::shared()
{
    // Owned by the application, so its pages end before the engine does.
    static MermaidRenderer *renderer = new MermaidRenderer(qApp);
    return *renderer;
}

// Starts no drawing. An empty result means not asked for, still waiting or failed alike.
std::optional<QImage> MermaidRenderer::cached(const QString &source) const
{
    const auto found = m_cache.constFind(source);
    if (found == m_cache.cend())
        return std::nullopt;
    return *found;
}

void MermaidRenderer::request(const QString &source)
{
    // A failed source is not tried again until reset() clears the failures.
    if (m_cache.contains(source) || m_failed.contains(source) || m_queue.contains(source))
        return;
    // Being drawn for the current page: it ends cached or failed.
    if (m_current && *m_current == source && m_currentGeneration == m_generation)
        return;
    m_queue.append(source);
    if (!m_isRendering) {
        // The flag stays set until drain() finds the queue empty, so one chain of drain() calls
        // runs at a time. The first is posted, so no drawing starts inside this call.
        m_isRendering = true;
        QMetaObject::invokeMethod(this, &MermaidRenderer::drain, Qt::QueuedConnection);
    }
}

void MermaidRenderer::reset()
{
    // The queue is kept: sources still waiting are drawn on the new page.
    m_cache.clear();
    m_failed.clear();
    ++m_generation;
    if (m_view) {
        // A view with a drawing under way is set aside rather than deleted, and goes when that
        // drawing's callback runs.
        if (m_current)
            m_retired.append(m_view);
        else
            m_view->deleteLater();
        m_view = nullptr;
    }
    // Tells listeners that the cache has changed, here by being emptied.
    Q_EMIT rendered();
}

// Null until a page has loaded, and again after a reset until the next one has.
QWebEnginePage *MermaidRenderer::webPage() const
{
    return m_view ? m_view->page() : nullptr;
}

void MermaidRenderer::drain()
{
    if (m_queue.isEmpty()) {
        m_isRendering = false;
        return;
    }
    const QString source = m_queue.takeFirst();
    m_current = source;
    m_currentGeneration = m_generation;
    // The callback has to run once on every path through the steps below. If it never ran,
    // m_isRendering would stay set and the queue would stop.
    draw(source, [this, source, generation = m_generation](std::optional<QImage> image) {
        m_current.reset();
        for (const QPointer<QWebEngineView> &view : std::as_const(m_retired))
            if (view)
                view->deleteLater();
        m_retired.clear();
        // A reset meanwhile: the picture is of the old page, and the failure may be too.
        if (generation == m_generation) {
            if (image) {
                m_cache.insert(source, *image);
                Q_EMIT rendered();
            } else {
                // No signal here: a failure shows only as a source that never enters the cache.
                m_failed.insert(source);
            }
        }
        // Posted rather than called, so a row of sources that fail at once does not nest one turn
        // inside another.
        QMetaObject::invokeMethod(this, &MermaidRenderer::drain, Qt::QueuedConnection);
    });
}

void MermaidRenderer::draw(const QString &source, Drawn done)
{
    // The generation is read now and compared once the view is ready, as a reset may fall in
    // between while the page loads.
    preparedView([this, source, done = std::move(done), generation = m_generation](QWebEngineView *view) {
        if (!view || generation != m_generation)
            return done(std::nullopt);
        const quint64 token = ++m_tokens;
        QPointer<QWebEngineView> target(view);
        const auto until = std::chrono::steady_clock::now() + m_options.limit;
        // The script's own result is ignored, because the drawing is asynchronous and not finished
        // when it returns. The page leaves the answer in window.zelkDrawn, where poll() looks for
        // it.
        view->page()->runJavaScript(drawingScript(source, token), QWebEngineScript::MainWorld,
                                    [this, target, token, until, generation, done](const QVariant &) {
                                        poll(target, token, until, generation, done);
                                    });
    });
}

void MermaidRenderer::poll(QPointer<QWebEngineView> view, quint64 token, std::chrono::steady_clock::time_point until,
                           quint64 generation, Drawn done)
{
    if (!view)
        return done(std::nullopt);
    // An answer with another token belongs to an earlier drawing and reads as undefined, that is,
    // as not ready.
    const QString read = QStringLiteral("(function () { const d = window.zelkDrawn; "
                                        "return d && d.token === %1 ? d.value : undefined; })()")
                             .arg(token);
    view->page()->runJavaScript(read, QWebEngineScript::MainWorld,
                                [this, view, token, until, generation, done](const QVariant &answer) {
                                    // The page leaves a JSON string in both cases, a box such as
                                    // "[300,200]" or the word "null", so a string means the
                                    // drawing has ended, not that it succeeded.
                                    if (answer.typeId() == QMetaType::QString)
                                        return measured(view, answer, generation, done);
                                    if (std::chrono::steady_clock::now() >= until)
                                        return done(std::nullopt);
                                    QTimer::singleShot(pollMs, this, [this, view, token, until, generation, done] {
                                        poll(view, token, until, generation, done);
                                    });
                                });
}

void MermaidRenderer::measured(QPointer<QWebEngineView> view, const QVariant &result, quint64 generation, Drawn done)
{
    const QJsonDocument json = QJsonDocument::fromJson(result.toString().toUtf8());
    const QJsonArray box = json.array();
    // A failed drawing's "null" is no JSON array and ends here.
    if (!view || generation != m_generation || !json.isArray() || box.size() != 2 || !box[0].isDouble()
        || !box[1].isDouble())
        return done(std::nullopt);
    const double width = box[0].toDouble();
    const double height = box[1].toDouble();
    if (!(width > 0) || !(height > 0))
        return done(std::nullopt);
    // Two device pixels per CSS pixel, whatever the screen's own ratio.
    const qreal ratio = view->devicePixelRatioF();
    // A box of 300 × 200 becomes 600 × 400 pixels. At a screen ratio of 1 the zoom is 2 and the
    // view 600 × 400; at a ratio of 2 the zoom is 1 and the view 300 × 200. The page sees 300 ×
    // 200 CSS pixels either way.
    const QSize pixels(int(std::max(1.0, width) * scale), int(std::max(1.0, height) * scale));
    view->page()->setZoomFactor(scale / ratio);
    view->resize(QSize(int(std::ceil(pixels.width() / ratio)), int(std::ceil(pixels.height() / ratio))));
    // The limit starts afresh for this step, and the new token keeps its frame count apart from
    // that of earlier drawings.
    settle(view, QSize(int(width), int(height)), pixels, std::chrono::steady_clock::now() + m_options.limit, ++m_tokens,
           QImage(), 0, std::move(done));
}

// Works in two stages told apart by previous: while it is null the page is asked whether it has
// drawn at the new size, and after that takes are compared. Each wait ends in a new call with the
// state passed along.
void MermaidRenderer::settle(QPointer<QWebEngineView> view, QSize css, QSize pixels,
                             std::chrono::steady_clock::time_point until, quint64 token, QImage previous, int agreed,
                             Drawn done)
{
    if (!view)
        return done(std::nullopt);
    // Out of time, the last take is still good enough if it has the full size, even if too few
    // agreed; a null image has no size and so counts as a failure.
    if (std::chrono::steady_clock::now() >= until)
        return done(previous.size() == pixels ? std::optional(previous) : std::nullopt);
    // The page has taken the new size and drawn two frames at it; then the picture is taken
    // until several takes in a row agree, so a frame still on its way is not the one kept.
    if (previous.isNull()) {
        // The first call that finds the right size starts the count of two frames and answers
        // false; later calls with the same token only read whether it is done.
        const QString probe = QStringLiteral(
            "(function () { if (innerWidth !== %1 || innerHeight !== %2) return false;"
            " const f = window.zelkFramed;"
            " if (!f || f.token !== %3) { window.zelkFramed = { token: %3, done: false };"
            " requestAnimationFrame(() => requestAnimationFrame(() => { window.zelkFramed.done = true; })); return false; }"
            " return f.done; })()").arg(css.width()).arg(css.height()).arg(token);
        view->page()->runJavaScript(probe, QWebEngineScript::MainWorld,
                                    [this, view, css, pixels, until, token, done](const QVariant &ready) {
                                        if (!ready.toBool()) {
                                            QTimer::singleShot(pollMs, this, [=, this] {
                                                settle(view, css, pixels, until, token, QImage(), 0, done);
                                            });
                                            return;
                                        }
                                        QTimer::singleShot(layoutWaitMs, this, [=, this] {
                                            if (!view)
                                                return done(std::nullopt);
                                            QImage first = view->grab().toImage();
                                            if (first.isNull())
                                                return done(std::nullopt);
                                            // Marks two pixels per point, so that 600 × 400 pixels
                                            // show as 300 × 200 points.
                                            first.setDevicePixelRatio(scale);
                                            settle(view, css, pixels, until, token, first, 1, done);
                                        });
                                    });
        return;
    }
    QTimer::singleShot(layoutWaitMs, this, [=, this] {
        if (!view)
            return done(std::nullopt);
        QImage next = view->grab().toImage();
        if (next.isNull())
            return done(std::nullopt);
        next.setDevicePixelRatio(scale);
        // A take that differs starts the count again at 1, with itself as the one to match.
        const int same = next == previous ? agreed + 1 : 1;
        // Takes of the wrong size may agree but are not accepted; the loop goes on until the size
        // fits or the time is up.
        if (next.size() == pixels && same >= agreeingTakes)
            return done(next);
        settle(view, css, pixels, until, token, next, same, done);
    });
}

// Calls ready at once if a page stands, at once with null if there is no library, and otherwise
// when the load has ended. A failed load keeps no view, so the next source tries to build one
// again.
void MermaidRenderer::preparedView(ViewReady ready)
{
    if (m_view)
        return ready(m_view);
    const std::optional<QString> library = m_options.library ? m_options.library() : std::nullopt;
    if (!library)
        return ready(nullptr);
    // Must be set before the load starts, because the scheme handler serves these bytes.
    m_pageBytes = pageText(*library, Appearance::isDark()).toUtf8();

    auto *view = new QWebEngineView;
    auto *page = new Page(m_profile, view);
    view->setPage(page);
    page->setBackgroundColor(Qt::transparent);
    // The view counts as shown, so the page is laid out and drawn, yet no window appears.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->resize(int(pageWidth * scale), int(pageHeight * scale));
    view->show();
    // Until the load succeeds this is the member through which the destructor can reach the view.
    m_loadingView = view;

    const quint64 load = ++m_loads;
    const quint64 generation = m_generation;
    m_pageReady = PageLoad{load, [this, view, generation, ready = std::move(ready)](bool ok) {
                               QPointer<QWebEngineView> loaded(view);
                               m_loadingView = nullptr;
                               if (!ok || !loaded || generation != m_generation) {
                                   // Failed, or built in the colours before a reset.
                                   if (loaded)
                                       loaded->deleteLater();
                                   return ready(nullptr);
                               }
                               // Gives the page its 900 × 600 CSS pixels at two device pixels
                               // each. At a ratio of 1.5 the zoom is 4/3 and the view 1200 wide,
                               // and 1200 / (4/3) = 900.
                               loaded->page()->setZoomFactor(scale / loaded->devicePixelRatioF());
                               loaded->resize(QSize(int(std::ceil(pageWidth * scale / loaded->devicePixelRatioF())),
                                                    int(std::ceil(pageHeight * scale / loaded->devicePixelRatioF()))));
                               m_view = loaded;
                               ready(m_view);
                           }};
    // The end of the load and the time limit both report under the load's number; whichever comes
    // first counts. The connection is made before the load begins so that its end cannot be
    // missed.
    connect(page, &QWebEnginePage::loadFinished, this, [this, load](bool ok) { finishLoading(load, ok); });
    QTimer::singleShot(m_options.limit, this, [this, load] { finishLoading(load, false); });
    page->loadDiagramPage();
}

void MermaidRenderer::finishLoading(quint64 load, bool ok)
{
    // The first outcome of a load decides it; a later one, or another load's timer, finds nothing.
    if (!m_pageReady || m_pageReady->id != load)
        return;
    // Moved out and cleared before it is called, so that whatever it sets off finds no load
    // pending.
    const std::function<void(bool)> resume = std::move(m_pageReady->resume);
    m_pageReady.reset();
    resume(ok);
}

// The first path that opens decides: if its bytes are not valid UTF-8 the result is empty, and the
// second path is not tried.
std::optional<QString> MermaidRenderer::bundledLibrary()
{
    const QString root = DesignResources::bundle();
    for (const QString &path : {root + QStringLiteral("/Mermaid/mermaid.min.js"), root + QStringLiteral("/mermaid.min.js")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(file.readAll());
        if (utf8.hasError())
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

QString MermaidRenderer::pageText(const QString &library, bool dark)
{
    QString script = library;
    // The library must not close its own script element.
    script.replace(QStringLiteral("</script"), QStringLiteral("<\\/script"), Qt::CaseInsensitive);
    const QString variables = dark
        ? QStringLiteral("{ primaryColor: '#2E2F52', primaryBorderColor: '#8B8EE8', primaryTextColor: '#ECECEF', "
                         "lineColor: '#AEAEB6', secondaryColor: '#25252A', tertiaryColor: '#19191C', fontSize: '14px' }")
        : QStringLiteral("{ primaryColor: '#EEEEFA', primaryBorderColor: '#5457B8', primaryTextColor: '#1D1D1F', "
                         "lineColor: '#5F5F66', secondaryColor: '#F7F7F9', tertiaryColor: '#FFFFFF', fontSize: '14px' }");
    QString page;
    page.reserve(script.size() + 2048);
    page += QStringLiteral("<!doctype html><meta charset=\"utf-8\">\n");
    // Scripts and styles are allowed because the page carries them inline; images and fonts may
    // come only from data: addresses, and other loads are refused.
    page += QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                           "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:; font-src data:\">\n");
    // As an inline block the container is as wide as its drawing, up to the page's width, and
    // hidden overflow keeps scroll bars out of the picture.
    page += QStringLiteral("<style>html,body{margin:0;overflow:hidden;background:")
          + (dark ? QStringLiteral("#25252A") : QStringLiteral("transparent"))
          + QStringLiteral("} #output{display:inline-block;max-width:") + QString::number(pageWidth)
          + QStringLiteral("px}</style>\n");
    page += QStringLiteral("<div id=\"output\"></div>\n");
    page += QStringLiteral("<script>") + script + QStringLiteral("</script>\n");
    // Runs after the library's script, which defines mermaid. Drawing on load is off, since each
    // drawing is started by drawingScript().
    page += QStringLiteral("<script>\nmermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: 'base', "
                           "fontFamily: '-apple-system, sans-serif',\n  themeVariables: ")
          + variables + QStringLiteral(" });\n</script>");
    return page;
}

QString MermaidRenderer::drawingScript(const QString &source, quint64 token)
{
    // The source only ever appears as a JSON string, which is a JavaScript string literal: no
    // quote, backslash or line break in it can end the string.
    const QByteArray literal = QJsonDocument(QJsonArray{source}).toJson(QJsonDocument::Compact);
    // Drops the array's brackets: the compact form ["a"] leaves "a" with its quotes.
    const QString argument = QString::fromUtf8(literal.sliced(1, literal.size() - 2));
    // The token is filled in here and the value below, once for success and once for a rejected
    // promise, so poll() gets an answer in both cases.
    const QString leave = QStringLiteral("window.zelkDrawn = { token: %1, value: JSON.stringify(%2) };").arg(token);
    // The source is joined on and not filled in through arg(), so percent signs in it, as in
    // Mermaid's %% comments, are not taken for placeholders.
    return QStringLiteral("(async function (source) {\n") + drawingLines.join(QLatin1Char('\n'))
         + QStringLiteral("\n})(") + argument + QStringLiteral(").then(result => { ") + leave.arg(QStringLiteral("result"))
         + QStringLiteral(" }, () => { ") + leave.arg(QStringLiteral("null")) + QStringLiteral(" });");
}

} // namespace zelk
