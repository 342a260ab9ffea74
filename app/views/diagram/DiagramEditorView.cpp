#include "views/diagram/DiagramEditorView.h"

#include "views/diagram/DiagramCanvas.h"
#include "views/diagram/DiagramsView.h"
#include "views/shell/DetailRouting.h"

#include "design/Catalog.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "model/AppModel.h"
#include "model/Background.h"

#include "diagram/CanvasFormat.h"
#include "diagram/DiagramFiles.h"
#include "support/FileMove.h"
#include "support/FileSystem.h"
#include "support/Text.h"
#include "vault/VaultError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>
#include <QVBoxLayout>
#include <fcntl.h>
#include <sys/stat.h>

namespace zelk {

// What the reads and writes share with their results, which may arrive after the screen is gone.
struct DiagramEditorView::Disk
{
    // The file's text as last read or written: what every save expects to find.
    QString fileText;
    std::optional<Stamp> stamp;
    bool busy = false;
    // A save asked for on leaving while another was under way: run when it ends.
    std::optional<Diagram> leaving;
};

namespace {

// The diagram screens' own reads and writes, one at a time: quitting waits for these alone,
// never for a scan or a search on the shared pool.
QThreadPool &files()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

struct Saved
{
    std::optional<QString> written;
    std::optional<DiagramEditorView::Stamp> stamp;
    bool keptBoth = false;
    // Where a leaving save that failed kept the editor's diagram.
    std::optional<QString> keptAt;
    std::optional<QString> error;
};

struct Loaded
{
    std::optional<DiagramRead> read;
    std::optional<DiagramEditorView::Stamp> stamp;
};

} // namespace

struct DiagramEditorView::Checked
{
    std::optional<DiagramEditorView::Stamp> stamp;
    bool unchanged = false;
    std::optional<DiagramRead> read;
};

namespace {

// Writes the diagram over the text expected; a file changed meanwhile keeps both versions: its
// text as the copy, the diagram in the file. Runs on a pool thread.
Saved persist(const Vault &vault, const QString &id, const Diagram &diagram, const QString &expected,
              const QString &copyTitle, const QString &diagramsFolder, bool leaving)
{
    Saved saved;
    try {
        try {
            saved.written = DiagramFiles::saveDiagram(vault, id, diagram, expected);
        } catch (const VaultError &error) {
            if (error.kind() != VaultError::Kind::conflict)
                throw;
            const QString current = vault.readText(vault.resolve(id));
            DiagramFiles::saveDiagramCopy(vault, id, current, copyTitle);
            saved.written = DiagramFiles::saveDiagram(vault, id, diagram, current);
            saved.keptBoth = true;
        }
        saved.stamp = DiagramEditorView::stampOf(vault, id);
    } catch (const std::exception &error) {
        saved.error = Background::describe(error);
    }
    if (!saved.error || !leaving || saved.keptBoth)
        return saved;
    // The screen is going: what it holds must not be lost with it. Beside the file when its
    // folder is still there, else in the diagrams folder.
    QString text;
    try {
        text = CanvasFormat::serialized(diagram);
    } catch (const std::exception &) {
        return saved;
    }
    try {
        const QString folder = FileSystem::parentOf(vault.resolve(id));
        if (folder != vault.root() && FileMove::isFolder(folder)) {
            saved.keptAt = DiagramFiles::writeCopy(vault, folder, text, copyTitle);
            return saved;
        }
    } catch (const std::exception &) {
    }
    try {
        vault.ensureFolder(diagramsFolder);
        saved.keptAt = DiagramFiles::writeCopy(vault, vault.resolve(diagramsFolder), text, copyTitle);
    } catch (const std::exception &) {
    }
    return saved;
}

DiagramEditorView::Checked check(const Vault &vault, const QString &id, const std::optional<DiagramEditorView::Stamp> &known)
{
    DiagramEditorView::Checked checked;
    checked.stamp = DiagramEditorView::stampOf(vault, id);
    if (!checked.stamp || checked.stamp == known) {
        checked.unchanged = true;
        return checked;
    }
    try {
        checked.read = DiagramFiles::readDiagram(vault, id);
    } catch (const std::exception &) {
        // Not readable as a diagram now: left as it is, looked at again when it changes.
    }
    return checked;
}

} // namespace

DiagramEditorView::DiagramEditorView(AppModel *model, const QString &id, QWidget *parent)
    : QStackedWidget(parent), m_model(model), m_id(id), m_editor(new DiagramEditor({}, this)),
      m_disk(std::make_shared<Disk>())
{
    setObjectName(QStringLiteral("diagramEditorView"));
    addWidget(new QWidget(this));

    auto *problem = new QWidget(this);
    auto *column = new QVBoxLayout(problem);
    column->setSpacing(8);
    column->addStretch();
    column->addWidget(new Mascot(Mascot::Pose::think, 110, problem), 0, Qt::AlignHCenter);
    auto *text = new Label(QString(), Theme::font(14), Theme::ink2, problem);
    text->setObjectName(QStringLiteral("diagramProblem"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch();
    addWidget(problem);

    m_canvas = new DiagramCanvas(m_editor, this);
    addWidget(m_canvas);
    setCurrentIndex(0);

    connect(m_editor, &DiagramEditor::revisionChanged, this, [this] {
        if (m_loaded && m_editor->revision() > 0)
            m_saveDue = DiagramCanvas::clock().now().addMSecs(saveDelayMs);
    });
    connect(&m_poll, &QTimer::timeout, this, &DiagramEditorView::poll);
    m_poll.start(pollMs);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { leave(true); });
}

DiagramEditorView::~DiagramEditorView()
{
    leave(false);
}

void DiagramEditorView::waitForWrites()
{
    files().waitForDone();
}

void DiagramEditorView::registerRoute()
{
    DetailRegistry::shared().add(Route::diagram, {[](AppModel *model, const Route &route) { return new DiagramEditorView(model, route.payload); },
                                                  [](const Route &route) { return route.payload; }, {}});
}

const QString &DiagramEditorView::fileText() const
{
    return m_disk->fileText;
}

bool DiagramEditorView::isBusy() const
{
    return m_loading || m_disk->busy;
}

QString DiagramEditorView::copyTitle(const QString &id)
{
    const QString name = QFileInfo(id).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(" (") + Catalog::tr("other version") + QLatin1Char(')');
}

std::optional<DiagramEditorView::Stamp> DiagramEditorView::stampOf(const Vault &vault, const QString &id)
{
    try {
        const QByteArray location = QFile::encodeName(vault.resolve(id));
        struct statx found {};
        if (::statx(AT_FDCWD, location.constData(), 0, STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME, &found) != 0)
            return std::nullopt;
        return Stamp{found.stx_ino, qint64(found.stx_size), qint64(found.stx_mtime.tv_sec) * 1000000000 + found.stx_mtime.tv_nsec,
                     qint64(found.stx_ctime.tv_sec) * 1000000000 + found.stx_ctime.tv_nsec};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void DiagramEditorView::showEvent(QShowEvent *event)
{
    QStackedWidget::showEvent(event);
    load();
}

void DiagramEditorView::load()
{
    if (m_loaded || m_loading || m_problem || !m_model || !m_model->vault())
        return;
    m_loading = true;
    const Vault vault = *m_model->vault();
    const QString id = m_id;
    Background::run(this, &files(), [vault, id] {
        Loaded loaded;
        loaded.stamp = stampOf(vault, id);
        try {
            loaded.read = DiagramFiles::readDiagram(vault, id);
        } catch (const std::exception &) {
        }
        return loaded;
    }, [this](const Loaded &loaded) {
        m_loading = false;
        if (!loaded.read) {
            m_problem = Catalog::tr("This file isn't a diagram Zelk can read, so it was left as it is.");
            if (auto *text = findChild<Label *>(QStringLiteral("diagramProblem")))
                text->setText(*m_problem);
            setCurrentIndex(1);
            return;
        }
        // A reload is not a change: opening never writes the file, whatever its layout.
        m_editor->reload(loaded.read->diagram);
        m_disk->fileText = loaded.read->text;
        m_disk->stamp = loaded.stamp;
        m_loaded = true;
        m_checkDue = DiagramCanvas::clock().now().addMSecs(checkEveryMs);
        setCurrentIndex(2);
    });
}

void DiagramEditorView::poll()
{
    if (!m_loaded || m_left)
        return;
    const QDateTime now = DiagramCanvas::clock().now();
    if (m_saveDue && now >= *m_saveDue && !isBusy()) {
        m_saveDue.reset();
        save(false);
        return;
    }
    if (m_checkDue && now >= *m_checkDue) {
        m_checkDue = now.addMSecs(checkEveryMs);
        if (!isBusy())
            checkDisk();
    }
}

namespace {

// One write of the file and its result, then the save a leaving screen left waiting.
struct SaveJob
{
    std::shared_ptr<DiagramEditorView::Disk> disk;
    QPointer<AppModel> model;
    Vault vault;
    QString id;
    QString title;
    QString folder;

    void start(const Diagram &diagram, bool leaving, bool here) const
    {
        disk->busy = true;
        const auto work = [vault = vault, id = id, diagram, expected = disk->fileText, title = title, folder = folder, leaving] {
            return persist(vault, id, diagram, expected, title, folder, leaving);
        };
        const SaveJob job = *this;
        const auto done = [job](const Saved &saved) { job.finish(saved); };
        if (here || !model)
            done(work());
        else
            Background::run(model.data(), &files(), work, done);
    }

    void finish(const Saved &saved) const
    {
        if (saved.written) {
            disk->fileText = *saved.written;
            disk->stamp = saved.stamp;
        }
        if (model) {
            if (saved.keptBoth)
                model->setToast(Toast(Catalog::tr("This diagram changed outside Zelk. Both versions were kept.")));
            if (saved.keptAt)
                model->setToast(Toast(Catalog::fill(Catalog::tr("Your changes were kept in “%@”."), {*saved.keptAt})));
            else if (saved.error)
                model->setErrorMessage(saved.error);
        }
        release();
    }

    // The file is free again.
    void release() const
    {
        disk->busy = false;
        if (std::optional<Diagram> next = std::exchange(disk->leaving, std::nullopt))
            start(*next, true, false);
    }
};

} // namespace

void DiagramEditorView::save(bool leaving, bool here)
{
    if (!m_model || !m_model->vault())
        return;
    if (m_disk->busy) {
        if (leaving)
            m_disk->leaving = m_editor->diagram();
        return;
    }
    SaveJob{m_disk, m_model, *m_model->vault(), m_id, copyTitle(m_id), DiagramsView::folder(*m_model)}.start(m_editor->diagram(), leaving, here);
}

void DiagramEditorView::checkDisk()
{
    // Nothing is looked at while a text is being typed; the first check after it ends does.
    if (!m_model || !m_model->vault() || m_editor->editing())
        return;
    m_disk->busy = true;
    const Vault vault = *m_model->vault();
    const QString id = m_id;
    const std::optional<Stamp> known = m_disk->stamp;
    const SaveJob job{m_disk, m_model, vault, m_id, copyTitle(m_id), DiagramsView::folder(*m_model)};
    QPointer<DiagramEditorView> self(this);
    Background::run(m_model.data(), &files(), [vault, id, known] { return check(vault, id, known); }, [self, job](const Checked &checked) {
        if (!self) {
            job.release();
            return;
        }
        self->m_disk->busy = false;
        self->apply(checked);
    });
}

void DiagramEditorView::apply(const Checked &checked)
{
    if (checked.unchanged || m_left)
        return;
    // Typing began while the file was read: the next check looks again.
    if (m_editor->editing())
        return;
    if (!checked.read) {
        m_disk->stamp = checked.stamp;
        return;
    }
    if (Text::exactlyEqual(checked.read->text, m_disk->fileText)) {
        m_disk->stamp = checked.stamp;
        return;
    }
    std::optional<QString> mine;
    try {
        mine = CanvasFormat::serialized(m_editor->diagram());
    } catch (const std::exception &) {
    }
    if (mine && Text::exactlyEqual(*mine, m_disk->fileText)) {
        m_editor->reload(checked.read->diagram);
        m_disk->fileText = checked.read->text;
        m_disk->stamp = checked.stamp;
        return;
    }
    // Unsaved work meets an outside change: the save finds the conflict and keeps both.
    m_saveDue.reset();
    save(false);
}

void DiagramEditorView::leave(bool now)
{
    if (m_left)
        return;
    m_left = true;
    m_poll.stop();
    m_editor->finishEditing();
    if (!m_loaded || m_editor->revision() <= 0)
        return;
    if (now) {
        // Quitting: this screen's read or write under way ends first, then the last save runs
        // here.
        files().waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    std::optional<QString> mine;
    try {
        mine = CanvasFormat::serialized(m_editor->diagram());
    } catch (const std::exception &) {
    }
    // Nothing unsaved: nothing to write, and an outside change stays as it is.
    if (mine && !m_disk->busy && Text::exactlyEqual(*mine, m_disk->fileText))
        return;
    save(true, now);
}

} // namespace zelk
