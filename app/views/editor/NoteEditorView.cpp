#include "views/editor/NoteEditorView.h"

#include "views/editor/CompletionPopup.h"
#include "views/editor/EditorController.h"
#include "views/editor/FormatBar.h"
#include "views/editor/NoteDetailsPanel.h"
#include "views/editor/RichEditor.h"
#include "views/shell/DetailRouting.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DiagramSnapshot.h"
#include "design/MarkdownStyler.h"
#include "design/PageElements.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "model/Background.h"
#include "model/Toast.h"

#include "diagram/DiagramFiles.h"
#include "support/Clock.h"
#include "support/Text.h"
#include "vault/MarkdownFile.h"
#include "vault/Note.h"
#include "vault/VaultError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QThreadPool>
#include <QVBoxLayout>
#include <mutex>

namespace zelk {

// The text the next write expects on disk. The pool thread updates it as it writes, so a save
// queued on leaving expects what the save before it left, even when that one's answer never
// reaches the screen.
struct NoteEditorView::Disk
{
    std::mutex lock;
    QString fileText;

    QString get()
    {
        std::lock_guard<std::mutex> guard(lock);
        return fileText;
    }
    void set(const QString &text)
    {
        std::lock_guard<std::mutex> guard(lock);
        fileText = text;
    }
};

namespace {

const Clock *g_clock = nullptr;

// One thread: every read and write of note files by these screens happens in the order asked.
QThreadPool &writer()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

// The conflict bar's fill: the palette's surface in light, #19191C in dark.
class BarFill : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ZColor fill{Theme::surface().light, 0x19191C};
        painter.fillRect(rect(), fill.color());
    }
};

struct Saved
{
    std::optional<QString> written;
    // The body after the heading as it went into the file.
    QString rest;
    std::optional<DiagramEditorView::Stamp> stamp;
    // The file's text when the save was refused because it changed.
    std::optional<QString> conflict;
    bool refused = false;
    std::optional<QString> error;
    // Where a leaving save that could not write kept the editor's text.
    std::optional<QString> keptAt;
};

// A document made on a pool thread and moved to the main thread, until the editor takes it;
// one nobody took goes there.
class PreparedDocument
{
public:
    explicit PreparedDocument(std::unique_ptr<QTextDocument> document) : m_document(std::move(document)) {}
    ~PreparedDocument()
    {
        if (m_document)
            m_document.release()->deleteLater();
    }
    std::unique_ptr<QTextDocument> take() { return std::move(m_document); }

private:
    std::unique_ptr<QTextDocument> m_document;
};

} // namespace

namespace {

// How much of a very long body is shown at once, up to the end of a line.
constexpr qsizetype headLength = qsizetype(1) << 16;

} // namespace

// What a file's text becomes on the screen, worked out on the pool thread: the heading, the
// body in a document not laid out yet, the tags, and its blocks' words and headings.
struct NoteEditorView::Opened
{
    QString fileText;
    std::optional<QString> heading;
    QString body;
    QStringList tags;
    std::vector<TextTally::Block> tally;
    std::shared_ptr<PreparedDocument> document;
    // The document's plain text, read there too.
    QString shown;
    // A very long body's text after the document's, which goes in after it is shown.
    QString rest;

    static Opened of(const QString &fileText, const QFont &font)
    {
        Opened opened;
        opened.fileText = fileText;
        const MarkdownFile file = MarkdownFile::parse(fileText);
        MarkdownFile::HeadingSplit split = MarkdownFile::splitHeading(file.body);
        opened.heading = std::move(split.heading);
        opened.body = std::move(split.rest);
        opened.tags = file.frontmatterTags();
        // A very long body is shown from its first lines on; the rest goes in on the main
        // thread meanwhile, where a whole document made first would keep the screen waiting.
        QString head = opened.body;
        if (opened.body.size() > filledLength) {
            const qsizetype cut = opened.body.indexOf(u'\n', headLength);
            if (cut >= 0 && cut + 1 < opened.body.size()) {
                head = opened.body.left(cut + 1);
                opened.rest = opened.body.mid(cut + 1);
            }
        }
        std::unique_ptr<QTextDocument> document = RichEditor::prepare(head, font);
        opened.shown = document->toPlainText();
        opened.tally = TextTally::of(opened.shown, document->blockCount());
        if (opened.tally.empty())
            opened.tally = TextTally::of(*document);
        document->moveToThread(QCoreApplication::instance()->thread());
        opened.document = std::make_shared<PreparedDocument>(std::move(document));
        return opened;
    }
};

namespace {

struct Checked
{
    std::optional<DiagramEditorView::Stamp> stamp;
    bool unchanged = false;
    std::optional<QString> text;
    std::optional<NoteEditorView::Opened> opened;
};

struct Renamed
{
    std::optional<QString> id;
    std::optional<QString> error;
};

} // namespace

// What a save writes: the heading, and the body after it, worked out away from the main thread
// from the body as the file held it, as the editor showed it then, and as it shows it now.
struct Body
{
    std::optional<QString> heading;
    QString original;
    QString shown;
    QString current;
    // The end of `original` that had not gone into the editor yet.
    qsizetype coming = 0;

    QString rest() const
    {
        if (coming == 0)
            return NoteEditorView::keptBytes(original, shown, current);
        QString kept = NoteEditorView::keptBytes(original.left(original.size() - coming), shown, current);
        kept += QStringView(original).right(coming);
        return kept;
    }
};

namespace {

// Writes the note over what the file held when last seen. With `other` (a pending conflict),
// the disk's version is first kept as a copy and the save then expects it. A leaving save that
// cannot write keeps the editor's text as a new note, beside the file or else in "Inbox".
Saved persist(const Vault &vault, const std::shared_ptr<NoteEditorView::Disk> &disk, const QString &id,
              const Body &text, const QStringList &tags, const QString &title, const QString &folder,
              const std::optional<QString> &other, bool leaving)
{
    Saved saved;
    saved.rest = text.rest();
    const QString body = MarkdownFile::joinHeading(text.heading, saved.rest);
    try {
        QString expected = disk->get();
        if (other) {
            vault.createNote(title + QStringLiteral(" (") + Catalog::tr("other version") + QLatin1Char(')'), *other, {}, folder);
            expected = *other;
            disk->set(expected);
        }
        saved.written = vault.save(id, body, tags, expected);
        disk->set(*saved.written);
        saved.stamp = DiagramEditorView::stampOf(vault, id);
        return saved;
    } catch (const VaultError &error) {
        if (error.kind() == VaultError::Kind::conflict && !leaving) {
            saved.refused = true;
            try {
                saved.conflict = vault.tryReadText(vault.resolve(id));
            } catch (const std::exception &) {
            }
            return saved;
        }
        saved.error = Background::describe(error);
    } catch (const std::exception &error) {
        saved.error = Background::describe(error);
    }
    if (!leaving)
        return saved;
    // The screen is going: what it holds must not go with it.
    for (const QString &place : {folder, QStringLiteral("Inbox")}) {
        try {
            saved.keptAt = vault.createNote(title, body, tags, place);
            return saved;
        } catch (const std::exception &) {
        }
    }
    return saved;
}

// The file when its stamp is not `known`; with `font`, made ready to be shown too.
Checked check(const Vault &vault, const QString &id, const std::optional<DiagramEditorView::Stamp> &known,
              const std::optional<QFont> &font = std::nullopt)
{
    Checked checked;
    checked.stamp = DiagramEditorView::stampOf(vault, id);
    if (!checked.stamp || checked.stamp == known) {
        checked.unchanged = true;
        return checked;
    }
    try {
        checked.text = vault.tryReadText(vault.resolve(id));
    } catch (const std::exception &) {
    }
    if (font)
        checked.opened = NoteEditorView::Opened::of(checked.text.value_or(QString()), *font);
    return checked;
}

// A leaving save's answer, which reaches only the model.
void reportLeaving(AppModel *model, const Saved &saved)
{
    if (!model)
        return;
    if (saved.keptAt)
        model->setToast(Toast(Catalog::fill(Catalog::tr("Your changes were kept in “%@”."), {*saved.keptAt})));
    else if (saved.error)
        model->setErrorMessage(saved.error);
    model->reload(true);
}

} // namespace

TitleField::TitleField(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("noteTitle"));
    setFrameShape(QFrame::NoFrame);
    setPlaceholderText(Catalog::tr("Untitled"));
    setFont(Theme::font(30, QFont::DemiBold));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Theme::ink.color());
    colours.setColor(QPalette::PlaceholderText, Theme::ink3.color());
    setPalette(colours);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { updateGeometry(); });
}

QSize TitleField::sizeHint() const
{
    // Plain text layouts count lines: the height of every laid-out line.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int height = lines * fontMetrics().lineSpacing() + 2 * frameWidth() + 4;
    return {QPlainTextEdit::sizeHint().width(), height};
}

void TitleField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT committed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QString TitleField::oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        const bool isBreak = c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        line.append(isBreak ? QChar(u' ') : c);
    }
    return line;
}

void TitleField::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertPlainText(oneLine(source->text()));
}

void TitleField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    updateGeometry();
}

NoteEditorView::NoteEditorView(AppModel *model, const QString &noteID, QWidget *parent)
    : QStackedWidget(parent), m_model(model), m_noteID(noteID), m_controller(new EditorController(this)),
      m_disk(std::make_shared<Disk>())
{
    setObjectName(QStringLiteral("noteEditorView"));

    auto *gone = new Label(Catalog::tr("This note is gone. It may have been moved or deleted outside Zelk."), Theme::font(14), Theme::ink2, this);
    gone->setObjectName(QStringLiteral("noteGone"));
    gone->setAlignment(Qt::AlignCenter);
    gone->setWordWrap(true);
    addWidget(gone);

    auto *page = new QWidget(this);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *main = new QVBoxLayout;
    main->setSpacing(0);
    row->addLayout(main, 1);

    m_formatBar = new FormatBar(m_controller, page);
    main->addWidget(m_formatBar);
    main->addWidget(new DividerLine(Qt::Horizontal, page));

    m_conflictBar = new BarFill(page);
    m_conflictBar->setObjectName(QStringLiteral("conflictBar"));
    m_conflictBar->setFixedHeight(44);
    auto *bar = new QHBoxLayout(m_conflictBar);
    bar->setContentsMargins(24, 0, 24, 0);
    bar->setSpacing(8);
    bar->addWidget(new StatusDot(Theme::amber, m_conflictBar));
    auto *changed = new Label(Catalog::tr("This note changed outside Zelk"), Theme::font(13), Theme::ink, m_conflictBar);
    changed->setObjectName(QStringLiteral("conflictText"));
    bar->addWidget(changed);
    bar->addStretch();
    m_useOther = new SecondaryButton(Catalog::tr("Use the other version"), true, m_conflictBar);
    m_keepBoth = new SecondaryButton(Catalog::tr("Keep both"), true, m_conflictBar);
    bar->addWidget(m_useOther);
    bar->addWidget(m_keepBoth);
    m_conflictBar->hide();
    main->addWidget(m_conflictBar);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(56, 28, 56, 0);
    column->setSpacing(10);
    const std::optional<Note> found = model ? model->note(noteID) : std::nullopt;
    column->addWidget(new Breadcrumbs(found ? found->folderPath() : QString(), [model](const QString &path) { model->setRoute(model->folderRoute(path)); }, page), 0, Qt::AlignLeft);
    m_titleField = new TitleField(page);
    column->addWidget(m_titleField);
    m_editor = new RichEditor(m_controller, true, page);
    m_tally = new TextTally(this);
    m_tally->follow(m_editor->document());
    connect(m_tally, &TextTally::changed, this, [this] {
        if (m_loaded && !m_applying)
            countWords();
    });
    m_editor->setObjectName(QStringLiteral("noteText"));
    m_editor->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_editor, 1);
    // Diagrams are no notes: one made since the lists were filled counts no note. Each embed
    // completion opened lists them again.
    connect(m_controller, &EditorController::completionChanged, this, [this] {
        const std::optional<EditorController::Completion> &open = m_controller->completion();
        const bool embeds = open && open->kind == EditorController::Kind::diagram;
        if (embeds && !m_listsDiagrams)
            listDiagrams();
        m_listsDiagrams = embeds;
    });
    main->addLayout(column, 1);
    main->addWidget(new DividerLine(Qt::Horizontal, page));

    auto *status = new QWidget(page);
    status->setFixedHeight(32);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(24, 0, 24, 0);
    statusRow->setSpacing(8);
    m_statusDot = new StatusDot(Theme::green, status);
    statusRow->addWidget(m_statusDot);
    m_status = new Label(QString(), Theme::font(12), Theme::ink2, status);
    m_status->setObjectName(QStringLiteral("saveStatus"));
    statusRow->addWidget(m_status);
    statusRow->addStretch();
    m_unstyledNotice = new Label(Catalog::tr("This note is too long to style as you write: it shows as plain text."),
                                 Theme::font(12), Theme::ink2, status);
    m_unstyledNotice->setObjectName(QStringLiteral("unstyledNotice"));
    m_unstyledNotice->hide();
    statusRow->addWidget(m_unstyledNotice);
    m_words = new Label(QString(), Theme::font(12), Theme::ink2, status);
    m_words->setObjectName(QStringLiteral("wordCount"));
    statusRow->addWidget(m_words);
    main->addWidget(status);
    row->addWidget(new DividerLine(Qt::Vertical, page));
    m_details = new NoteDetailsPanel(model, this, page);
    row->addWidget(m_details);
    addWidget(page);

    m_gone = !found;
    setCurrentIndex(m_gone ? 0 : 1);
    // Nothing typed before the file is shown could be kept.
    m_titleField->setReadOnly(true);
    m_editor->setReadOnly(true);

    connect(m_formatBar, &FormatBar::showsMarkdownChanged, this, [this](bool shows) {
        m_formatBar->setShowsMarkdown(shows);
        m_editor->setShowsMarkdown(shows);
    });
    // Before the text is compared with the shown one.
    connect(m_editor, &RichEditor::textEdited, this, [this](int position, int, int added) {
        const qsizetype size = m_editor->document()->characterCount() - 1;
        m_sinceShown.add(position, added, size);
        m_sinceSaving.add(position, added, size);
    });
    connect(m_editor, &RichEditor::textEdited, this, &NoteEditorView::markDirty);
    // The file's text going in after its first lines: shown as the file had it, and the same
    // at both ends from then on.
    connect(m_editor, &RichEditor::arrived, this, [this](int position, int added) {
        m_shownText += QStringView(m_editor->text()).mid(position, added);
        for (Changed *changed : {&m_sinceShown, &m_sinceSaving})
            if (changed->from >= 0)
                changed->tail += added;
    });
    connect(m_editor, &RichEditor::filled, this, [this] {
        m_countedWords = true;
        countWords();
        if (!m_busy)
            release();
    });
    connect(m_editor, &RichEditor::unstyledChanged, this, &NoteEditorView::showState);
    connect(m_titleField, &QPlainTextEdit::textChanged, this, &NoteEditorView::markDirty);
    connect(m_titleField, &TitleField::committed, this, &NoteEditorView::commitTitle);
    connect(m_useOther, &QAbstractButton::clicked, this, &NoteEditorView::useOtherVersion);
    connect(m_keepBoth, &QAbstractButton::clicked, this, &NoteEditorView::keepBoth);
    connect(m_editor, &RichEditor::openNote, this, [this](const QString &title) {
        const auto open = [model = m_model, title] {
            if (!model)
                return;
            if (const std::optional<QString> id = model->ensureNote(title))
                model->setRoute(Route::noteWith(*id));
        };
        if (m_isSaved)
            open();
        else
            save(open);
    });
    connect(m_editor, &RichEditor::openTag, this, [this](const QString &tag) {
        if (m_model)
            m_model->openTag(tag);
    });
    connect(m_editor, &RichEditor::openMail, this, [this](const QString &messageID) {
        const auto open = [model = m_model, messageID] {
            if (!model)
                return;
            model->mail()->openMessage(messageID, [model](bool found) {
                if (!model)
                    return;
                if (found)
                    model->setRoute(Route::mail);
                else
                    model->setToast(Toast(Catalog::tr("That email isn't in Zelk's mail")));
            });
        };
        if (m_isSaved)
            open();
        else
            save(open);
    });
    connect(m_editor, &RichEditor::openDiagram, this, [this](const QString &name) {
        if (const std::optional<DiagramFile> file = DiagramSnapshot::file(name); file && m_model)
            m_model->setRoute(Route::diagramAt(file->id));
    });
    if (model)
        connect(model, &AppModel::snapshotChanged, this, &NoteEditorView::followSnapshot);
    connect(&m_poll, &QTimer::timeout, this, &NoteEditorView::poll);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        leave();
        waitForWrites();
    });
    showState();
}

NoteEditorView::~NoteEditorView()
{
    leave();
}

void NoteEditorView::registerRoute()
{
    DetailRegistry::shared().add(Route::note, {[](AppModel *model, const Route &route) { return new NoteEditorView(model, route.payload); },
                                               [](const Route &route) { return route.payload; }, {}});
}

const Clock &NoteEditorView::clock()
{
    return g_clock ? *g_clock : Clock::system();
}

void NoteEditorView::setClock(const Clock *clock)
{
    g_clock = clock;
}

void NoteEditorView::waitForWrites()
{
    writer().waitForDone();
}

QString NoteEditorView::title() const
{
    return m_titleField->toPlainText();
}

QString NoteEditorView::text() const
{
    return m_editor->text();
}

qsizetype NoteEditorView::wordCount(QStringView text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

namespace {

// A line of a text: its content, and its end after the line break (none on the last line).
struct TextLine
{
    qsizetype start;
    qsizetype length;
    qsizetype end;
};

// The lines of a text cut at its line feeds; with `asFile`, at every break the editor shows as
// one: a CR LF pair, a lone CR, U+2028 and U+2029 too. The last line has no break (it may be
// empty).
std::vector<TextLine> linesOf(QStringView text, bool asFile)
{
    std::vector<TextLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        qsizetype width = 0;
        if (c == u'\n')
            width = 1;
        else if (asFile && c == u'\r')
            width = i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        else if (asFile && (c == 0x2028 || c == 0x2029))
            width = 1;
        if (width == 0)
            continue;
        lines.push_back({start, i - start, i + width});
        i += width - 1;
        start = i + 1;
    }
    lines.push_back({start, text.size() - start, text.size()});
    return lines;
}

// The one stretch between what `current` shares with `shown` at its start and its end, the
// file's own characters standing for the rest: where the lines do not line up.
QString keptAround(QStringView file, QStringView was, QStringView now)
{
    const qsizetype shorter = std::min(was.size(), now.size());
    qsizetype head = 0;
    while (head < shorter && was[head] == now[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const auto pair = [&](qsizetype at) { return at + 1 < file.size() && file[at] == u'\r' && file[at + 1] == u'\n'; };
    qsizetype from = 0;
    for (qsizetype seen = 0; seen < head && from < file.size(); ++seen)
        from += pair(from) ? 2 : 1;
    qsizetype to = file.size();
    for (qsizetype seen = 0; seen < tail && to > from; ++seen)
        to -= (to >= 2 && pair(to - 2)) ? 2 : 1;
    QString kept;
    kept.reserve(from + (now.size() - tail - head) + (file.size() - to));
    kept += file.left(from);
    kept += now.mid(head, now.size() - tail - head);
    kept += file.mid(to);
    return kept;
}

// The most lines a save's comparison lets differ before it keeps only the outer stretches.
constexpr int comparedEdits = 1000;

} // namespace

QString NoteEditorView::keptBytes(const QString &original, const QString &shown, const QString &current)
{
    if (original == shown)
        return current;
    // The lines of `current` that are lines of `shown` (the fewest lines edited, as diff finds
    // them) are written as the file had them; the others as the editor has them now.
    const std::vector<TextLine> file = linesOf(original, true);
    const std::vector<TextLine> was = linesOf(shown, false);
    const std::vector<TextLine> now = linesOf(current, false);
    if (file.size() != was.size())
        return keptAround(original, shown, current);
    const auto content = [](const QString &text, const TextLine &line) { return QStringView(text).mid(line.start, line.length); };
    const auto same = [&](qsizetype a, qsizetype b) { return content(shown, was[std::size_t(a)]) == content(current, now[std::size_t(b)]); };
    const qsizetype n = qsizetype(was.size()), m = qsizetype(now.size());
    std::vector<qsizetype> match(std::size_t(m), -1);
    qsizetype head = 0;
    while (head < n && head < m && same(head, head)) {
        match[std::size_t(head)] = head;
        ++head;
    }
    qsizetype tail = 0;
    while (tail < n - head && tail < m - head && same(n - 1 - tail, m - 1 - tail)) {
        match[std::size_t(m - 1 - tail)] = n - 1 - tail;
        ++tail;
    }
    // Myers' comparison of the lines between.
    const qsizetype a0 = head, b0 = head, an = n - tail - head, bn = m - tail - head;
    const int most = int(std::min<qsizetype>(an + bn, comparedEdits));
    const int offset = most + 1;
    std::vector<qsizetype> reach(std::size_t(2 * most + 3), 0);
    std::vector<std::vector<qsizetype>> trace;
    int edits = -1;
    for (int d = 0; d <= most && edits < 0; ++d) {
        trace.push_back(reach);
        for (int k = -d; k <= d; k += 2) {
            qsizetype x = (k == -d || (k != d && reach[std::size_t(offset + k - 1)] < reach[std::size_t(offset + k + 1)]))
                              ? reach[std::size_t(offset + k + 1)]
                              : reach[std::size_t(offset + k - 1)] + 1;
            qsizetype y = x - k;
            while (x < an && y < bn && same(a0 + x, b0 + y)) {
                ++x;
                ++y;
            }
            reach[std::size_t(offset + k)] = x;
            if (x >= an && y >= bn) {
                edits = d;
                break;
            }
        }
    }
    if (edits < 0)
        return keptAround(original, shown, current);
    qsizetype x = an, y = bn;
    for (int d = edits; d > 0; --d) {
        const std::vector<qsizetype> &before = trace[std::size_t(d)];
        const int k = int(x - y);
        const int previous = (k == -d || (k != d && before[std::size_t(offset + k - 1)] < before[std::size_t(offset + k + 1)])) ? k + 1 : k - 1;
        const qsizetype px = before[std::size_t(offset + previous)];
        const qsizetype py = px - previous;
        while (x > px && y > py) {
            --x;
            --y;
            match[std::size_t(b0 + y)] = a0 + x;
        }
        x = px;
        y = py;
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        match[std::size_t(b0 + y)] = a0 + x;
    }

    // A line edited in place (the same place in a stretch of changed lines) keeps the file's
    // characters outside its edited stretch and its line break; a line added takes a line feed.
    std::vector<qsizetype> nextMatched(std::size_t(m) + 1, n);
    for (qsizetype j = m - 1; j >= 0; --j)
        nextMatched[std::size_t(j)] = match[std::size_t(j)] >= 0 ? match[std::size_t(j)] : nextMatched[std::size_t(j) + 1];
    const auto lineBreak = [&](qsizetype i) {
        const TextLine &line = file[std::size_t(i)];
        return QStringView(original).mid(line.start + line.length, line.end - line.start - line.length);
    };
    QString kept;
    kept.reserve(current.size() + (original.size() - shown.size()));
    qsizetype lastI = -1, lastJ = -1;
    for (qsizetype j = 0; j < m; ++j) {
        const TextLine &line = now[std::size_t(j)];
        qsizetype i = match[std::size_t(j)];
        if (i >= 0) {
            kept += content(original, file[std::size_t(i)]);
            lastI = i;
            lastJ = j;
        } else {
            const qsizetype in = lastI + 1 + (j - lastJ - 1);
            i = in < nextMatched[std::size_t(j)] ? in : -1;
            if (i >= 0)
                kept += keptAround(content(original, file[std::size_t(i)]), content(shown, was[std::size_t(i)]), content(current, line));
            else
                kept += content(current, line);
        }
        if (j + 1 < m) {
            if (i >= 0 && i + 1 < n)
                kept += lineBreak(i);
            else
                kept += u'\n';
        }
    }
    return kept;
}

Body NoteEditorView::bodyNow() const
{
    return Body{m_hasHeading ? std::optional<QString>(title()) : std::nullopt, m_savedText, m_shownText, text(),
                m_editor->comingLength()};
}

QStringList NoteEditorView::diagramTitles(const Vault &vault)
{
    QStringList titles;
    for (const DiagramFile &diagram : DiagramFiles::diagrams(vault))
        titles << diagram.title;
    return titles;
}

std::optional<Note> NoteEditorView::note() const
{
    return m_model ? m_model->note(m_noteID) : std::nullopt;
}

void NoteEditorView::showEvent(QShowEvent *event)
{
    QStackedWidget::showEvent(event);
    load();
}

void NoteEditorView::load()
{
    if (m_loaded || m_busy || m_gone || m_left || !m_model || !m_model->vault())
        return;
    m_busy = true;
    const Vault vault = *m_model->vault();
    const QString id = m_noteID;
    const QFont font = MarkdownStyler::baseFont(m_editor->showsMarkdown());
    Background::run(this, &writer(), [vault, id, font] { return check(vault, id, std::nullopt, font); }, [this](Checked read) {
        m_busy = false;
        release();
        // An unreadable file opens empty; a later check applies it once it reads.
        apply(std::move(*read.opened));
        m_stamp = read.text ? read.stamp : std::nullopt;
        // Shown is ready: a long text takes typing while the rest of it is styled.
        finishLoading();
    });
}

void NoteEditorView::finishLoading()
{
    if (m_loaded || m_left)
        return;
    m_loaded = true;
    m_titleField->setReadOnly(false);
    m_editor->setReadOnly(false);
    m_titleField->setPlaceholderText(Catalog::tr("Untitled"));
    // Typing goes on in the text, where the caret waits.
    if (isVisible() && !m_titleField->hasFocus())
        m_editor->setFocus(Qt::OtherFocusReason);
    syncCompletions();
    showState();
    m_checkDue = clock().now().addMSecs(checkEveryMs);
    m_poll.start(pollMs);
}

void NoteEditorView::apply(Opened &&opened)
{
    m_hasHeading = opened.heading.has_value();
    QString title = opened.heading.value_or(this->title());
    if (!m_hasHeading && title.isEmpty())
        if (const std::optional<Note> found = note())
            title = found->title;
    m_tags = opened.tags;
    m_savedText = opened.body;
    m_savedTitle = title;
    m_savedTags = m_tags;
    m_fileText = opened.fileText;
    m_disk->set(opened.fileText);
    m_conflict.reset();
    m_isSaved = true;
    m_saveDue.reset();
    m_countedWords = true;
    m_shown = true;
    m_applying = true;
    if (m_titleField->toPlainText() != title)
        m_titleField->setPlainText(title);
    const qsizetype coming = opened.rest.size();
    m_editor->setDocumentText(opened.document->take(), std::move(opened.shown), std::move(opened.rest));
    m_tally->follow(m_editor->document(), std::move(opened.tally));
    m_wordCount = m_tally->words();
    // The count waits for the whole text.
    m_countedWords = !m_editor->isFilling();
    m_shownText = m_editor->text();
    if (coming > 0)
        m_shownText.reserve(m_shownText.size() + coming);
    ownShownText();
    m_sinceShown = {};
    m_sinceSaving = {};

    m_applying = false;
    showState();
    Q_EMIT textApplied();
}

void NoteEditorView::markDirty()
{
    if (!m_loaded || m_applying)
        return;
    m_isSaved = showsShownText() && Text::exactlyEqual(title(), m_savedTitle) && m_tags == m_savedTags;
    // Each change restarts the wait; back at the saved values there is nothing to write.
    if (m_isSaved || m_conflict)
        m_saveDue.reset();
    else
        m_saveDue = clock().now().addMSecs(saveDelayMs);
    showState();
}

void NoteEditorView::Changed::add(qsizetype position, qsizetype added, qsizetype size)
{
    const qsizetype end = std::max<qsizetype>(0, size - position - added);
    if (from < 0) {
        from = position;
        tail = end;
    } else {
        from = std::min(from, position);
        tail = std::min(tail, end);
    }
}

bool NoteEditorView::showsShownText() const
{
    if (m_sinceShown.from < 0)
        return true;
    const QString now = text();
    const QStringView a(now), b(m_shownText);
    qsizetype tail = std::min({m_sinceShown.tail, a.size(), b.size()});
    qsizetype from = std::min({m_sinceShown.from, a.size() - tail, b.size() - tail});
    // Widened to where composition starts afresh in both: a character below U+0300 never
    // combines with the one before it.
    auto fresh = [](QStringView text, qsizetype at) { return at >= text.size() || text[at].unicode() < 0x300; };
    while (from > 0 && !(fresh(a, from) && fresh(b, from)))
        --from;
    while (tail > 0 && !fresh(a, a.size() - tail))
        --tail;
    return Text::exactlyEqual(a.mid(from, a.size() - tail - from), b.mid(from, b.size() - tail - from));
}

void NoteEditorView::ownShownText()
{
    // The shown text shares the editor's until one is edited; the first key would copy the
    // whole text on the main thread. A long one gets its own copy on a pool thread instead.
    if (m_shownText.size() < ownedCopyLength)
        return;
    const QChar *shared = m_shownText.constData();
    Background::run(this, nullptr, [text = m_shownText] { return QString(text.constData(), text.size()); },
                    [this, shared](const QString &own) {
                        if (m_shownText.constData() == shared)
                            m_shownText = own;
                    });
}

void NoteEditorView::poll()
{
    if (!m_loaded || m_left || m_gone)
        return;
    const QDateTime now = clock().now();
    // The text that is still going in is saved once it is all in.
    if (m_saveDue && now >= *m_saveDue && !m_busy && !m_editor->isFilling()) {
        m_saveDue.reset();
        save();
        return;
    }
    if (m_checkDue && now >= *m_checkDue) {
        m_checkDue = now.addMSecs(checkEveryMs);
        if (!m_busy && !m_conflict && !m_editor->isFilling())
            checkDisk();
    }
}

void NoteEditorView::save(std::function<void()> then)
{
    if (m_conflict || !m_model || !m_model->vault() || !m_loaded) {
        return;
    }
    if (m_busy || m_editor->isFilling()) {
        // Asked again once the file is free and the text all in.
        m_whenFree.push_back([this, then = std::move(then)]() mutable { save(std::move(then)); });
        return;
    }
    if (m_isSaved) {
        if (then)
            then();
        return;
    }
    m_busy = true;
    const Body body = bodyNow();
    m_sinceSaving = {};
    const QString savingText = body.current;
    const QString savingTitle = title();
    const QStringList savingTags = m_tags;
    const Vault vault = *m_model->vault();
    Background::run(this, &writer(),
                    [vault, disk = m_disk, id = m_noteID, body, tags = m_tags] {
                        return persist(vault, disk, id, body, tags, {}, {}, std::nullopt, false);
                    },
                    [this, savingText, savingTitle, savingTags, then = std::move(then)](const Saved &saved) {
                        m_busy = false;
                        if (saved.written) {
                            m_fileText = *saved.written;
                            m_stamp = saved.stamp;
                            m_savedText = saved.rest;
                            m_shownText = savingText;
                            ownShownText();
                            m_sinceShown = m_sinceSaving;
                            m_savedTitle = savingTitle;
                            m_savedTags = savingTags;
                            markDirty();
                            if (m_model)
                                m_model->reload(true);
                        } else if (saved.refused) {
                            if (saved.conflict) {
                                m_conflict = saved.conflict;
                                m_saveDue.reset();
                            }
                        } else if (saved.error && m_model) {
                            m_model->setErrorMessage(saved.error);
                        }
                        showState();
                        // Only after a clean save: what waited must not leave unsaved text behind.
                        if (then && saved.written && m_isSaved)
                            m_whenFree.insert(m_whenFree.begin(), then);
                        release();
                    });
}

void NoteEditorView::keepBoth()
{
    if (!m_conflict || m_busy || !m_model || !m_model->vault())
        return;
    const std::optional<Note> found = note();
    const QString other = *m_conflict;
    const Body body = bodyNow();
    m_sinceSaving = {};
    const QString savingText = body.current;
    const QString savingTitle = title();
    const QStringList savingTags = m_tags;
    m_busy = true;
    const Vault vault = *m_model->vault();
    Background::run(this, &writer(),
                    [vault, disk = m_disk, id = m_noteID, body, tags = m_tags, title = savingTitle,
                     folder = found ? found->folderPath() : QString(), other] {
                        return persist(vault, disk, id, body, tags, title, folder, other, false);
                    },
                    [this, other, savingText, savingTitle, savingTags](const Saved &saved) {
                        m_busy = false;
                        if (saved.written) {
                            m_conflict.reset();
                            m_fileText = *saved.written;
                            m_stamp = saved.stamp;
                            m_savedText = saved.rest;
                            m_shownText = savingText;
                            ownShownText();
                            m_sinceShown = m_sinceSaving;
                            m_savedTitle = savingTitle;
                            m_savedTags = savingTags;
                            markDirty();
                        } else if (saved.refused) {
                            // The copy was made but the file changed again: the bar stays, now
                            // over the newest text.
                            m_fileText = other;
                            if (saved.conflict)
                                m_conflict = saved.conflict;
                        } else if (saved.error && m_model) {
                            // No copy, no write: the bar stays, nothing is lost.
                            m_model->setErrorMessage(saved.error);
                        }
                        if (m_model)
                            m_model->reload(true);
                        showState();
                        release();
                    });
}

void NoteEditorView::release()
{
    while (!m_busy && !m_whenFree.empty() && !m_left && !m_editor->isFilling()) {
        std::function<void()> next = std::move(m_whenFree.front());
        m_whenFree.erase(m_whenFree.begin());
        next();
    }
}

void NoteEditorView::useOtherVersion()
{
    if (!m_conflict || m_busy)
        return;
    m_busy = true;
    const QFont font = MarkdownStyler::baseFont(m_editor->showsMarkdown());
    Background::run(this, &writer(), [other = *m_conflict, font] { return Opened::of(other, font); }, [this](Opened opened) {
        m_busy = false;
        apply(std::move(opened));
        m_stamp.reset();
        if (m_model)
            m_model->reload(true);
        release();
    });
}

void NoteEditorView::commitTitle()
{
    if (m_hasHeading || title().isEmpty() || !m_model || !m_model->vault() || m_conflict)
        return;
    const std::optional<Note> found = note();
    if (!found)
        return;
    relocate([title = title()](const Vault &vault, const QString &id) { return vault.rename(id, title); },
             [this, oldName = found->fileName()](const QString &, const QString &newID) {
                 m_model->relinkTasks(oldName, QFileInfo(newID).completeBaseName());
             });
}

void NoteEditorView::move(const QString &folder)
{
    if (!m_model || !m_model->vault() || m_conflict)
        return;
    const std::optional<Note> found = note();
    if (!found)
        return;
    // Its own folder: the vault would only give it a free name, and its links would break.
    if (found->folderPath().split(QLatin1Char('/'), Qt::SkipEmptyParts) == folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        return;
    relocate([folder](const Vault &vault, const QString &id) { return vault.move(id, folder); }, {});
}

void NoteEditorView::relocate(std::function<QString(const Vault &, const QString &)> change,
                              std::function<void(const QString &, const QString &)> done)
{
    // Only after a clean save: a rename or a move must not leave unsaved text behind.
    const auto run = [this, change = std::move(change), done = std::move(done)] {
        if (!m_isSaved || m_conflict || !m_model || !m_model->vault() || m_left)
            return;
        m_busy = true;
        const Vault vault = *m_model->vault();
        Background::run(this, &writer(), [vault, id = m_noteID, change] {
            Renamed renamed;
            try {
                renamed.id = change(vault, id);
            } catch (const std::exception &error) {
                renamed.error = Background::describe(error);
            }
            return renamed;
        }, [this, done](const Renamed &renamed) {
            m_busy = false;
            release();
            if (!m_model)
                return;
            if (!renamed.id) {
                m_model->setErrorMessage(renamed.error);
                return;
            }
            if (*renamed.id == m_noteID)
                return;
            if (done)
                done(m_noteID, *renamed.id);
            m_model->reload(true);
            m_left = true;
            m_poll.stop();
            m_model->setRoute(Route::noteWith(*renamed.id));
        });
    };
    save(run);
}

void NoteEditorView::setTags(const QStringList &tags)
{
    if (tags == m_tags || !m_loaded)
        return;
    m_tags = tags;
    markDirty();
}

void NoteEditorView::jumpTo(const QString &line)
{
    const qsizetype at = text().indexOf(line);
    if (line.isEmpty() || at < 0)
        return;
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(int(at));
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void NoteEditorView::checkDisk()
{
    if (!m_model || !m_model->vault())
        return;
    m_busy = true;
    const Vault vault = *m_model->vault();
    const QFont font = MarkdownStyler::baseFont(m_editor->showsMarkdown());
    Background::run(this, &writer(), [vault, id = m_noteID, known = m_stamp, font] { return check(vault, id, known, font); },
                    [this](Checked checked) {
                        m_busy = false;
                        const auto free = qScopeGuard([this] { release(); });
                        if (checked.unchanged || m_left || m_conflict)
                            return;
                        if (!checked.text)
                            return;
                        m_stamp = checked.stamp;
                        if (Text::exactlyEqual(*checked.text, m_fileText))
                            return;
                        if (m_isSaved) {
                            apply(std::move(*checked.opened));
                            if (m_model)
                                m_model->reload(true);
                        } else {
                            m_conflict = checked.text;
                            m_saveDue.reset();
                            showState();
                        }
                    });
}

void NoteEditorView::syncCompletions()
{
    if (!m_model)
        return;
    m_noteCount = m_model->snapshot().notes.size();
    QPointer<AppModel> model = m_model;
    m_controller->onCreateNote = [model](const QString &title) {
        if (model)
            model->ensureNote(title);
    };
    QStringList titles;
    const QString own = title();
    for (const Note &each : m_model->snapshot().notes)
        if (each.title != own)
            titles << each.title;
    m_controller->setNoteTitles(titles);
    QStringList tags;
    for (const auto &tag : m_model->snapshot().tags())
        tags << tag.name;
    m_controller->setTags(tags);
    listDiagrams();
}

void NoteEditorView::listDiagrams()
{
    if (!m_model)
        return;
    if (const std::optional<Vault> &vault = m_model->vault())
        Background::run(this, nullptr, [vault = *vault] { return diagramTitles(vault); }, [this](const QStringList &titles) {
            if (titles != m_controller->diagramTitles())
                m_controller->setDiagramTitles(titles);
        });
}

void NoteEditorView::followSnapshot()
{
    if (!m_model || m_left)
        return;
    if (!m_model->note(m_noteID)) {
        if (!m_gone && m_loaded) {
            leave();
            m_gone = true;
            setCurrentIndex(0);
        }
        return;
    }
    if (m_gone && !m_loaded) {
        m_gone = false;
        setCurrentIndex(1);
        if (isVisible())
            load();
    }
    if (m_loaded && m_model->snapshot().notes.size() != m_noteCount)
        syncCompletions();
}

void NoteEditorView::showState()
{
    m_conflictBar->setVisible(m_conflict.has_value());
    m_unstyledNotice->setVisible(m_editor->isUnstyled());
    const std::optional<Note> found = note();
    if (!m_loaded) {
        // Until the file is read and made ready: what is coming, not an empty note.
        m_statusDot->setColor(Theme::ink3);
        m_status->setText(Catalog::tr("Opening…"));
        m_words->setText(QString());
        m_titleField->setPlaceholderText(found ? found->title : QFileInfo(m_noteID).completeBaseName());
        Q_EMIT shownChanged();
        return;
    }
    m_statusDot->setColor(m_isSaved ? Theme::green : Theme::amber);
    m_status->setText(m_isSaved ? Catalog::fill(Catalog::tr("Saved to %@"), {found ? QFileInfo(found->url).fileName() : QFileInfo(m_noteID).fileName()})
                                : Catalog::tr("Saving"));
    if (m_countedWords)
        m_words->setText(Catalog::tr("%n words", nullptr, int(m_wordCount)));
    Q_EMIT shownChanged();
}

void NoteEditorView::countWords()
{
    // Another document than the one tallied (the editor's own before a note is shown).
    if (m_tally->document() != m_editor->document())
        m_tally->follow(m_editor->document());
    m_wordCount = m_tally->words();
    showState();
}

void NoteEditorView::leave()
{
    if (m_left)
        return;
    m_left = true;
    m_poll.stop();
    if (!m_loaded || !m_model || !m_model->vault())
        return;
    if (!m_conflict && m_isSaved)
        return;
    // The screen goes before the answer comes: the write queues behind any under way and
    // reports to the model.
    const std::optional<Note> found = note();
    const QString folder = found ? found->folderPath() : m_noteID.section(QLatin1Char('/'), 0, -2);
    const Body body = bodyNow();
    const Vault vault = *m_model->vault();
    QPointer<AppModel> model = m_model;
    Background::run(m_model.data(), &writer(),
                    [vault, disk = m_disk, id = m_noteID, body, tags = m_tags, title = title(), folder, other = m_conflict] {
                        return persist(vault, disk, id, body, tags, title, folder, other, true);
                    },
                    [model](const Saved &saved) { reportLeaving(model.data(), saved); });
}

} // namespace zelk
