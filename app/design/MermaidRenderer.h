// Pictures of the Mermaid diagrams in notes, drawn by the Mermaid library in one hidden web view
// on an off-the-record profile. The styling asks `cached` and, when there is nothing yet,
// `request`s the source and goes on; `rendered` says a new picture is ready (or that every
// picture was forgotten). Each source is drawn once; failures are remembered silently until
// `reset`, which a change of appearance also causes. Main thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineUrlRequestJob;
class QWebEngineView;

namespace zelk {

class MermaidRenderer : public QObject
{
    Q_OBJECT

public:
    // The page is served under this scheme only, and only at `pageUrl`.
    static constexpr const char *scheme = "zelk-mermaid";
    static QUrl pageUrl();
    // Registers the page's scheme with the web engine and prepares the engine's shared GL
    // contexts: call once before the QApplication is created.
    static void prepareEngine();

    struct Options
    {
        // The library's text; none when it is missing or is not UTF-8.
        std::function<std::optional<QString>()> library = &MermaidRenderer::bundledLibrary;
        // A page that has not finished loading by then fails; so does a drawing that has not
        // answered by then.
        std::chrono::milliseconds limit{15000};
        // Answers the engine's request for the page; by default with the page's bytes.
        std::function<void(QWebEngineUrlRequestJob *job, const QByteArray &page)> serve;
    };

    explicit MermaidRenderer(QObject *parent = nullptr);
    explicit MermaidRenderer(Options options, QObject *parent = nullptr);
    ~MermaidRenderer() override;

    // The program's renderer, created on first use.
    static MermaidRenderer &shared();

    // The picture of exactly this source (two pixels per point), else none. Starts nothing.
    std::optional<QImage> cached(const QString &source) const;
    // Queues the source unless it is cached, has failed or is queued already. Returns at once.
    void request(const QString &source);
    // Forgets every picture and failure and the page (the next one is built in the current
    // appearance), then emits `rendered`. A drawing under way is dropped when it ends.
    void reset();

    bool hasFailed(const QString &source) const { return m_failed.contains(source); }
    // The drain runs: something is queued or being drawn.
    bool isRendering() const { return m_isRendering; }
    // The page the diagrams are drawn in, while there is one.
    QWebEnginePage *webPage() const;

    // The Mermaid library compiled into the resources ("Mermaid/mermaid.min.js" of the
    // bundle), else at the bundle's top; none when neither is there or it is not UTF-8.
    static std::optional<QString> bundledLibrary();
    // The diagram page around the library text, in the dark or the light colours.
    static QString pageText(const QString &library, bool dark);
    // The script run for one drawing: the library's render of `source`, passed as a JSON string
    // literal, its [width, height] left for the host to read under `token`.
    static QString drawingScript(const QString &source, quint64 token);

Q_SIGNALS:
    // "zelk.mermaidRendered": after each new picture and after each reset.
    void rendered();

private:
    class Page;
    class SchemeHandler;
    using ViewReady = std::function<void(QWebEngineView *)>;
    using Drawn = std::function<void(std::optional<QImage>)>;

    void drain();
    void draw(const QString &source, Drawn done);
    void preparedView(ViewReady ready);
    void finishLoading(quint64 load, bool ok);
    void poll(QPointer<QWebEngineView> view, quint64 token, std::chrono::steady_clock::time_point until,
              quint64 generation, Drawn done);
    void measured(QPointer<QWebEngineView> view, const QVariant &result, quint64 generation, Drawn done);
    void settle(QPointer<QWebEngineView> view, QSize css, QSize pixels, std::chrono::steady_clock::time_point until,
                quint64 token, QImage previous, int agreed, Drawn done);

    Options m_options;
    QHash<QString, QImage> m_cache;
    QSet<QString> m_failed;
    QStringList m_queue;
    bool m_isRendering = false;
    // Counts resets: an outcome that began under an older one is dropped.
    quint64 m_generation = 0;
    quint64 m_tokens = 0;
    quint64 m_loads = 0;
    // The source being drawn, and under which reset it began.
    std::optional<QString> m_current;
    quint64 m_currentGeneration = 0;

    QWebEngineProfile *m_profile = nullptr;
    SchemeHandler *m_handler = nullptr;
    // The page being served or shown, with the appearance it was built in.
    QByteArray m_pageBytes;
    // The ready view (none until a page loaded, and again after a reset); the one loading.
    QPointer<QWebEngineView> m_view;
    QPointer<QWebEngineView> m_loadingView;
    // Views dropped by a reset while a drawing still used them.
    QList<QPointer<QWebEngineView>> m_retired;
    struct PageLoad
    {
        quint64 id = 0;
        std::function<void(bool)> resume;
    };
    std::optional<PageLoad> m_pageReady;
};

} // namespace zelk
