/*
 * Rebuilds the archive page from the model's snapshot at construction and again whenever the
 * snapshot changes. Archived folders come first as rows that open or restore them, then the notes
 * lying directly in the archive, or one line of text when there is neither. The view changes no
 * data itself: clicks go to the model, and the page catches up through the next snapshot signal.
 */
#include "views/browse/ArchiveView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "model/AppModel.h"
#include "views/browse/NoteList.h"
#include "views/shell/DetailRouting.h"

#include <QVBoxLayout>

namespace zelk {

ArchiveView::ArchiveView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_page(new ScrollPage(QMargins(40, 32, 40, 32), 20, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(model, &AppModel::snapshotChanged, this, &ArchiveView::build);
    build();
}

void ArchiveView::registerRoute()
{
    DetailRegistry::shared().add(Route::archive, {[](AppModel *model, const Route &) { return new ArchiveView(model); }, {}, {}});
}

// Starts from an emptied page each time, so no row has to be matched against an older snapshot.
// Content is added between clear and finish.
void ArchiveView::build()
{
    m_page->clear();
    // The list belonged to the page just cleared. The pointer stays null unless this pass finds
    // loose notes.
    m_loose = nullptr;
    QWidget *page = m_page->page();
    QVBoxLayout *column = m_page->column();

    auto *header = new QWidget(page);
    auto *top = new QHBoxLayout(header);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new PageTitle(m_model->title(), Catalog::tr("Finished or paused. Nothing is deleted, and everything stays searchable."), header),
                   0, Qt::AlignTop);
    top->addStretch(1);
    top->addWidget(new Mascot(Mascot::Pose::sleep, 92, header), 0, Qt::AlignTop);
    column->addWidget(header);

    // A vault without an archive folder gives no value here, and both lists below are then empty,
    // just as with an archive that has nothing in it.
    const std::optional<FolderNode> archive = m_model->snapshot().bucket(Bucket::archive);
    const QList<FolderNode> collections = archive ? archive->folders : QList<FolderNode>();
    const QList<Note> loose = archive ? archive->notes : QList<Note>();

    if (!collections.isEmpty()) {
        auto *rows = new QWidget(page);
        rows->setObjectName(QStringLiteral("archivedCollections"));
        auto *stack = new QVBoxLayout(rows);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        for (const FolderNode &folder : collections) {
            auto *row = new Row(60, rows);
            row->setObjectName(QStringLiteral("archivedRow"));
            row->setAccessibleName(folder.name);
            auto *open = new Button(QString(), row);
            open->setObjectName(QStringLiteral("archivedOpen"));
            // The button has no text of its own, only child labels, so the folder's name is set
            // for screen readers.
            open->setAccessibleName(folder.name);
            auto *texts = new QVBoxLayout(open);
            texts->setContentsMargins(0, 0, 0, 0);
            texts->setSpacing(2);
            auto *name = new Label(folder.name, Theme::font(14, QFont::DemiBold), Theme::ink, open);
            name->setObjectName(QStringLiteral("archivedName"));
            const qsizetype count = folder.noteCount();
            auto *notes = new Label(Catalog::tr("%n notes", nullptr, int(count)),
                                    Theme::font(12), Theme::ink2, open);
            notes->setObjectName(QStringLiteral("archivedCount"));
            for (Label *label : {name, notes}) {
                // Folder names are user data: as plain text, a name such as "<b>x</b>" appears as
                // written instead of being formatted.
                label->setTextFormat(Qt::PlainText);
                // Lets a click on either label reach the button beneath it, so the whole text area
                // opens the folder.
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
                texts->addWidget(label);
            }
            connect(open, &QAbstractButton::clicked, m_model, [model = m_model, id = folder.id] { model->setRoute(Route::folder(id)); });
            row->content()->addWidget(open, 1);
            auto *restore = new SecondaryButton(Catalog::tr("Restore"), true, row);
            restore->setObjectName(QStringLiteral("restore"));
            // The folder is captured by value because the lists it comes from end with this call,
            // long before a click.
            connect(restore, &QAbstractButton::clicked, m_model, [model = m_model, folder] { model->restore(folder); });
            row->content()->addWidget(restore, 0, Qt::AlignVCenter);
            stack->addWidget(row);
        }
        column->addWidget(rows);
    }
    // With 2 folders and no loose notes only the rows appear, with 3 loose notes and no folders
    // only the list, and the empty text needs both to be missing.
    if (!loose.isEmpty()) {
        m_loose = new NoteList(m_model, page);
        m_loose->setObjectName(QStringLiteral("archivedNotes"));
        m_loose->setNotes(loose);
        column->addWidget(m_loose);
    } else if (collections.isEmpty()) {
        auto *nothing = new Label(Catalog::tr("Nothing archived yet"), Theme::font(14), Theme::ink2, page);
        nothing->setObjectName(QStringLiteral("nothingArchived"));
        column->addWidget(nothing);
    }
    m_page->finish();
}

} // namespace zelk
