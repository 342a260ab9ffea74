/*
 * Builds the screen for writing a new note and keeps an unfinished note in the settings until it
 * is saved. Edits restart a short timer that ends in keepDraft, and the first show reads the
 * stored draft back through restoreDraft, after which drafts may be written. Template chips fill
 * the empty editor; the built-in ones come first alone and are rebuilt once the vault's own
 * templates have been read in the background. Saving takes a snapshot of the fields, creates the
 * note in the background, then drops the stored draft and routes to the new note.
 */
#include "views/editor/NewNoteView.h"

#include "views/editor/EditorController.h"
#include "views/editor/FormatBar.h"
#include "views/editor/NoteEditorView.h"
#include "views/editor/RichEditor.h"
#include "views/editor/TagEditor.h"
#include "views/shell/DetailRouting.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/Background.h"

#include "services/Templates.h"
#include "services/VaultItems.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A template's chip: medium 13 ink on a panel capsule 32 high with a hairline.
class TemplateChip : public Button
{
public:
    TemplateChip(const QString &text, bool hovers, QWidget *parent) : Button(text, parent)
    {
        setObjectName(QStringLiteral("templateChip"));
        setFont(Theme::font(13, QFont::Medium));
        // The width follows the text plus 28, 14 on either side, so the font has to be set before
        // this line measures with it.
        setFixedSize(textWidth(font(), text) + 28, 32);
        if (hovers)
            new HoverBorder(this, 16, 0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.7);
        // Half a pixel in on each side puts the 1 wide pen on whole pixels and inside the widget.
        // At a height of 32 the capsule is 31 high, so its corner radius is 15.5.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Theme::line.color(), 1));
        painter.setBrush(Theme::panel.color());
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(Theme::ink.color());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Carries what the background read in showEvent found back to the callback that updates the chips
// and the controller.
struct Installed
{
    std::vector<VaultItem> templates;
    QStringList diagramTitles;
};

// Outcome of one save: id is set when the note was created, error when a std::exception was
// caught. The callback in save takes a missing id as failure.
struct Created
{
    std::optional<QString> id;
    std::optional<QString> error;
};

// QSettings can't be copied; returning the temporary directly works because C++17 builds it in the
// caller's place. Each call opens its own object on the same store.
QSettings userDefaults() { return QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")); }

} // namespace

// Names the settings group holding title, text, folder and tags. Removing this key at the top
// level removes the whole group.
const QString NewNoteView::draftKey = QStringLiteral("newNoteDraft");

// Gives the translated chip label. Project leaves the switch with break and shares the final
// return, so the function returns a value on each path.
QString NewNoteView::name(Template kind)
{
    switch (kind) {
    case Template::meeting:
        return Catalog::tr("Meeting");
    case Template::book:
        return Catalog::tr("Book note");
    case Template::idea:
        return Catalog::tr("Idea");
    case Template::project:
        break;
    }
    return Catalog::tr("Project note");
}

// Joins translated level two headings with two blank lines between them and ends with either an
// empty task or a blank line. Idea, for example, gives "## The idea", two blank lines, "## Why it
// matters" and "\n\n". The headings are looked up on each call; the static endings hold no
// translated words.
QString NewNoteView::body(Template kind)
{
    static const QString task = QStringLiteral("\n- [ ] \n");
    static const QString blank = QStringLiteral("\n\n");
    struct Shape
    {
        QStringList sections;
        QString ending;
    };
    const Shape shape = [&]() -> Shape {
        switch (kind) {
        case Template::meeting:
            return {{Catalog::tr("Attendees"), Catalog::tr("Notes"), Catalog::tr("Actions")}, task};
        case Template::book:
            return {{Catalog::tr("Key ideas"), Catalog::tr("Quotes")}, blank};
        case Template::idea:
            return {{Catalog::tr("The idea"), Catalog::tr("Why it matters")}, blank};
        case Template::project:
            break;
        }
        return {{Catalog::tr("Goal"), Catalog::tr("Next steps")}, task};
    }();
    QString text;
    for (qsizetype i = 0; i < shape.sections.size(); ++i)
        text += QStringLiteral("## ") + shape.sections.at(i) + (i + 1 < shape.sections.size() ? QStringLiteral("\n\n\n") : shape.ending);
    return text;
}

NewNoteView::NewNoteView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_controller(new EditorController(this))
{
    setObjectName(QStringLiteral("newNoteView"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *writing = new QVBoxLayout;
    writing->setSpacing(0);
    row->addLayout(writing, 1);
    m_formatBar = new FormatBar(m_controller, this);
    writing->addWidget(m_formatBar);
    writing->addWidget(new DividerLine(Qt::Horizontal, this));

    auto *content = new QVBoxLayout;
    content->setContentsMargins(56, 28, 56, 0);
    content->setSpacing(12);
    m_place = new Label(QString(), Theme::font(12), Theme::ink2, this);
    m_place->setObjectName(QStringLiteral("newNotePlace"));
    content->addWidget(m_place);
    m_title = new TitleField(this);
    m_title->setObjectName(QStringLiteral("newNoteTitle"));
    content->addWidget(m_title);

    m_starter = new QWidget(this);
    m_starter->setObjectName(QStringLiteral("newNoteStarter"));
    auto *starter = new QVBoxLayout(m_starter);
    starter->setContentsMargins(0, 0, 0, 0);
    starter->setSpacing(12);
    auto *hint = new Label(Catalog::tr("Start writing, or begin with a template. Type / for formats, @ to link a note and # to add a tag."),
                           Theme::font(15), Theme::ink3, m_starter);
    hint->setObjectName(QStringLiteral("newNoteHint"));
    hint->setWordWrap(true);
    starter->addWidget(hint);
    // The hint stands where the body begins: a click on it (or beside the chips) starts it.
    m_starter->installEventFilter(this);
    m_chips = new QWidget(m_starter);
    auto *chips = new QHBoxLayout(m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    // This stretch stays the last item of the row. showTemplates relies on it: it clears down to
    // one item and inserts chips in front.
    chips->addStretch(1);
    starter->addWidget(m_chips);
    content->addWidget(m_starter);

    m_editor = new RichEditor(m_controller, true, this);
    m_editor->setObjectName(QStringLiteral("newNoteText"));
    m_editor->setFrameShape(QFrame::NoFrame);
    content->addWidget(m_editor, 1);
    writing->addLayout(content, 1);
    writing->addWidget(new DividerLine(Qt::Horizontal, this));

    auto *footer = new QWidget(this);
    footer->setFixedHeight(32);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 0, 24, 0);
    footerRow->addWidget(new Label(Catalog::tr("Saves as a Markdown file in your vault"), Theme::font(12), Theme::ink2, footer));
    footerRow->addStretch(1);
    m_words = new Label(QString(), Theme::font(12), Theme::ink2, footer);
    m_words->setObjectName(QStringLiteral("wordCount"));
    footerRow->addWidget(m_words);
    writing->addWidget(footer);

    row->addWidget(new DividerLine(Qt::Vertical, this));
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("newNoteSide"));
    side->setFixedWidth(260);
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(20, 20, 20, 20);
    sideColumn->setSpacing(8);
    sideColumn->addWidget(new Label(Catalog::tr("Save to"), Theme::font(13, QFont::Medium), Theme::ink, side));
    m_folderMenu = new SelectMenu(QString(), 36, true, side);
    m_folderMenu->setObjectName(QStringLiteral("newNoteFolder"));
    sideColumn->addWidget(m_folderMenu);
    sideColumn->addSpacing(8);
    sideColumn->addWidget(new Label(Catalog::tr("Tags"), Theme::font(13, QFont::Medium), Theme::ink, side));
    m_tags = new TagEditor(32, side);
    sideColumn->addWidget(m_tags);
    sideColumn->addSpacing(8);
    sideColumn->addWidget(new Mascot(Mascot::Pose::idea, 100, side));
    auto *calm = new Label(Catalog::tr("Don't worry about where it goes. You can sort it from Inbox later."), Theme::font(13), Theme::ink2, side);
    calm->setWordWrap(true);
    sideColumn->addWidget(calm);
    sideColumn->addStretch(1);
    m_save = new PrimaryButton(QString(), false, side);
    m_save->setObjectName(QStringLiteral("saveNewNote"));
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sideColumn->addWidget(m_save);
    row->addWidget(side);

    // The bar reports the wish to switch and this handler sets both bar and editor, which keeps
    // the two in the same mode.
    connect(m_formatBar, &FormatBar::showsMarkdownChanged, this, [this](bool shows) {
        m_formatBar->setShowsMarkdown(shows);
        m_editor->setShowsMarkdown(shows);
    });
    // The hint and chips show while the document is empty and come back when the text is cleared
    // again.
    connect(m_editor, &QTextEdit::textChanged, this, [this] {
        m_starter->setVisible(m_editor->document()->isEmpty());
        showCount();
    });
    connect(m_save, &QAbstractButton::clicked, this, &NewNoteView::save);
    // Each change reaches the settings shortly after, so a crash loses at most the last moment.
    m_draftTimer.setSingleShot(true);
    m_draftTimer.setInterval(400);
    connect(&m_draftTimer, &QTimer::timeout, this, &NewNoteView::keepDraft);
    // Starting a running timer restarts it, so a burst of typing leads to one write, 400 ms after
    // its last change. Until restoreDraft sets m_keepsDraft, changes start nothing.
    const auto changed = [this] {
        if (m_keepsDraft)
            m_draftTimer.start();
    };
    connect(m_title, &QPlainTextEdit::textChanged, this, changed);
    connect(m_editor, &QTextEdit::textChanged, this, changed);
    connect(m_tags, &TagEditor::tagsEdited, this, changed);
    auto *shortcut = new QShortcut(QKeySequence::Save, this);
    // The shortcut works while the focus is on this screen or one of its children, such as the
    // title or the editor.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &NewNoteView::save);

    showTemplates({});
    // Has to come after the side column is built, since setFolder reads the save button's parent
    // and that parent's layout.
    setFolder(m_folder);
    showCount();
}

// The fields can still be read here, because QWidget deletes its children later, in its own
// destructor. This catches edits the timer has not yet written.
NewNoteView::~NewNoteView()
{
    keepDraft();
}

void NewNoteView::registerRoute()
{
    DetailRegistry::shared().add(Route::newNote, {[](AppModel *model, const Route &) { return new NewNoteView(model); }, {}, {}});
}

QString NewNoteView::text() const
{
    return m_editor->text();
}

const QStringList &NewNoteView::tags() const
{
    return m_tags->tags();
}

// Chips replaced by showTemplates remain children until their delayed deletion. They were hidden
// explicitly, so isHidden leaves them out, while chips that merely sit in a hidden parent still
// count.
QList<QAbstractButton *> NewNoteView::templateChips() const
{
    QList<QAbstractButton *> chips;
    for (QObject *child : m_chips->children())
        if (auto *chip = qobject_cast<QAbstractButton *>(child); chip && !chip->isHidden())
            chips.append(chip);
    return chips;
}

// Sets the folder and all that shows it: the place line, the menu title and the save label. The
// comparison is with the untranslated "Inbox", the same value showEvent puts first in the menu.
// Once drafts are kept, a folder change counts as an edit and starts the timer.
void NewNoteView::setFolder(const QString &folder)
{
    m_folder = folder;
    m_place->setText(Catalog::fill(Catalog::tr("New note in %@"), {DisplayText::breadcrumb(folder)}));
    m_folderMenu->setTitle(DisplayText::breadcrumb(folder));
    m_save->setText(folder == QStringLiteral("Inbox") ? Catalog::tr("Save to Inbox") : Catalog::tr("Save note"));
    m_save->updateGeometry();
    // The side column is 260 wide, wider when a longer language needs it for the whole label.
    if (QWidget *side = m_save->parentWidget()) {
        const QMargins margins = side->layout()->contentsMargins();
        // With side margins of 20 each, a button hint of 240 gives a column of 280, while a hint
        // of 200 stays at 260.
        side->setFixedWidth(std::max(260, m_save->sizeHint().width() + margins.left() + margins.right()));
    }
    if (m_keepsDraft)
        m_draftTimer.start();
}

NewNoteView::Draft NewNoteView::current() const
{
    return Draft{title(), text(), m_folder, tags()};
}

// Writes the fields to the settings, or removes the stored draft when there is nothing to keep or
// the fields still equal the note just saved. It is called by the timer, by the destructor and by
// another screen's restoreDraft.
void NewNoteView::keepDraft()
{
    // A screen that has not yet restored would otherwise remove a stored draft with its own empty
    // fields.
    if (!m_keepsDraft)
        return;
    m_draftTimer.stop();
    const Draft draft = current();
    QSettings settings = userDefaults();
    if (draft.isEmpty() || draft == m_saved) {
        settings.remove(draftKey);
        return;
    }
    settings.beginGroup(draftKey);
    settings.setValue(QStringLiteral("title"), draft.title);
    settings.setValue(QStringLiteral("text"), draft.text);
    settings.setValue(QStringLiteral("folder"), draft.folder);
    settings.setValue(QStringLiteral("tags"), draft.tags);
}

// Fills the fields from the stored draft, if there is one. The other screens must write first, so
// that the values read below include their latest edits.
void NewNoteView::restoreDraft()
{
    // A screen still about (the one a new appearance replaces) hands over its last keystrokes.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *other = qobject_cast<NewNoteView *>(widget); other && other != this)
            other->keepDraft();
    QSettings settings = userDefaults();
    settings.beginGroup(draftKey);
    if (settings.contains(QStringLiteral("title")) || settings.contains(QStringLiteral("text"))) {
        m_title->setPlainText(settings.value(QStringLiteral("title")).toString());
        m_title->moveCursor(QTextCursor::End);
        m_editor->setText(settings.value(QStringLiteral("text")).toString());
        m_tags->setTags(settings.value(QStringLiteral("tags")).toStringList());
        // An empty stored folder leaves the one that showEvent set before this call.
        if (const QString folder = settings.value(QStringLiteral("folder")).toString(); !folder.isEmpty())
            setFolder(folder);
    }
    // Set last, so that filling the fields above does not count as editing and start the draft
    // timer. It is also set when no draft was found, which lets new writing be kept.
    m_keepsDraft = true;
}

// Removes the stored draft only if it equals the note that was saved, so a draft changed while the
// save was running survives. It uses no screen and can run after the view is gone.
void NewNoteView::forgetDraft(const Draft &saved)
{
    QSettings settings = userDefaults();
    settings.beginGroup(draftKey);
    const Draft stored{settings.value(QStringLiteral("title")).toString(), settings.value(QStringLiteral("text")).toString(),
                       settings.value(QStringLiteral("folder")).toString(), settings.value(QStringLiteral("tags")).toStringList()};
    // The group must be closed first, or remove would look for the key inside the group itself.
    settings.endGroup();
    if (stored == saved)
        settings.remove(draftKey);
}

void NewNoteView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setup below runs once, on the first show that has a model. Without a model m_shown stays
    // false, so a later show can still do it.
    if (m_shown || !m_model)
        return;
    m_shown = true;
    // Comes before restoreDraft so that a folder stored with the draft wins over the model's
    // choice.
    setFolder(m_model->newNoteFolder());
    restoreDraft();
    // Typing starts the note: whatever held the focus went with the screen before.
    m_title->setFocus(Qt::OtherFocusReason);

    QMenu *menu = m_folderMenu->entries();
    QStringList places{QStringLiteral("Inbox")};
    places += m_model->destinations();
    for (const QString &place : places)
        connect(menu->addAction(DisplayText::menuLabel(DisplayText::breadcrumb(place))), &QAction::triggered, this,
                [this, place] { setFolder(place); });

    // The callback holds a guarded pointer, as the model may be deleted before the callback is
    // used.
    QPointer<AppModel> model = m_model;
    m_controller->onCreateNote = [model](const QString &title) {
        if (model)
            model->ensureNote(title);
    };
    QStringList titles;
    for (const Note &note : m_model->snapshot().notes)
        titles << note.title;
    m_controller->setNoteTitles(titles);
    QStringList tags;
    for (const auto &tag : m_model->snapshot().tags())
        tags << tag.name;
    m_controller->setTags(tags);

    if (!m_model->vault()) {
        // Without a vault there is nothing to read, so the built-in chips from the constructor are
        // already the final set.
        m_hasTemplates = true;
        return;
    }
    // The work gets its own copy of the vault and touches no widget. Widgets and controller are
    // updated in the second function, from the returned Installed.
    Background::run(this, nullptr, [vault = *m_model->vault()] {
        Installed installed;
        installed.templates = VaultItems::list(vault, VaultItem::Kind::template_);
        installed.diagramTitles = NoteEditorView::diagramTitles(vault);
        return installed;
    }, [this](const Installed &installed) {
        m_controller->setDiagramTitles(installed.diagramTitles);
        showTemplates(installed.templates);
        m_hasTemplates = true;
    });
}

// A press on the starter area moves the focus to the editor and is consumed by returning true;
// other events take the normal path.
bool NewNoteView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_starter && event->type() == QEvent::MouseButtonPress) {
        m_editor->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds the chip row with installed templates first and the built-in ones after them. It runs
// once with an empty list in the constructor and again when the vault has been read.
void NewNoteView::showTemplates(const std::vector<VaultItem> &installed)
{
    auto *chips = static_cast<QHBoxLayout *>(m_chips->layout());
    while (chips->count() > 1) {
        // takeAt hands the layout item to the caller, which is why it is deleted below. The chip
        // is a separate object: it is hidden at once and deleted when control returns to the event
        // loop.
        QLayoutItem *item = chips->takeAt(0);
        if (QWidget *chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    int at = 0;
    for (const VaultItem &item : installed) {
        auto *chip = new TemplateChip(item.title, false, m_chips);
        // The body is copied into the handler because the list may be gone by the time of the
        // click. Title and time are read at the click, so the fields filled in match that moment.
        // The chips show while the editor is empty, so setText replaces no writing.
        connect(chip, &QAbstractButton::clicked, this, [this, body = item.body] {
            m_editor->setText(TemplateFields::fill(body, title(), QDateTime::currentDateTime()));
        });
        chips->insertWidget(at++, chip);
    }
    for (const Template kind : templates) {
        auto *chip = new TemplateChip(name(kind), true, m_chips);
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { m_editor->setText(body(kind)); });
        chips->insertWidget(at++, chip);
    }
}

void NewNoteView::showCount()
{
    m_words->setText(Catalog::tr("%n words", nullptr, int(NoteEditorView::wordCount(text()))));
}

// Creates the note in the background from a snapshot of the fields. Without a model or a vault it
// does nothing. m_saving also stops the keyboard shortcut, which disabling the button does not, so
// one note isn't created twice.
void NewNoteView::save()
{
    if (m_saving || !m_model || !m_model->vault())
        return;
    m_saving = true;
    m_save->setEnabled(false);
    const Draft saving = current();
    // A text file ends with a line break.
    QString body = saving.text;
    // "abc" becomes "abc\n", while an empty body stays empty. Only this copy changes: saving keeps
    // the exact editor text, which the later comparisons with the draft depend on.
    if (!body.isEmpty() && !body.endsWith(u'\n'))
        body += u'\n';
    // The model outlives the screen: a note written after the screen went takes its draft along.
    QPointer<NewNoteView> self(this);
    Background::run(m_model.data(), nullptr, [vault = *m_model->vault(), saving, body] {
        Created created;
        try {
            created.id = vault.createNote(saving.title, body, saving.tags, saving.folder);
        } catch (const std::exception &error) {
            created.error = Background::describe(error);
        }
        return created;
    }, [self, saving](const Created &created) {
        // Done before the check on self, so the stored draft goes even when the screen has already
        // closed.
        if (created.id)
            forgetDraft(saving);
        if (!self)
            return;
        // Reset on success and failure alike, so a failed save can be tried again with the fields
        // untouched.
        self->m_saving = false;
        self->m_save->setEnabled(true);
        if (!self->m_model)
            return;
        if (!created.id) {
            self->m_model->setErrorMessage(created.error);
            return;
        }
        // From here keepDraft treats unchanged fields as saved and does not store them again when
        // the screen is destroyed. Text typed during the save differs from this snapshot and is
        // kept as a draft.
        self->m_saved = saving;
        // The route change replaces this screen.
        const QPointer<AppModel> model = self->m_model;
        model->setRoute(Route::noteWith(*created.id));
        if (model)
            model->reload(true);
    });
}

} // namespace zelk
