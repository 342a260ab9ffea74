/*
 * Shows a project's summary with a button to its Context note, and keeps one control for the AI
 * job next to it. The constructor reads the note and its summary once from the folder it is given,
 * so these do not change during the card's life. The job control and the failure line do:
 * showJob() derives them from the model's jobs and proposals, at the end of construction and again
 * on either signal.
 */
#include "views/review/ProjectContextCard.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "services/ProjectContext.h"

#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

ProjectContextCard::ProjectContextCard(AppModel *model, const FolderNode &folder, QWidget *parent)
    : Card(Theme::accentSoft(), 12, parent), m_model(model), m_folder(folder), m_header(new QHBoxLayout)
{
    setObjectName(u"projectContextCard"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new Label(Catalog::tr("Project context"), Theme::font(14, QFont::Medium), Theme::ink, this);
    title->setObjectName(u"projectContext"_s);
    texts->addWidget(title);
    texts->addWidget(new Label(Catalog::tr("The summary your AI reads first. Keep it short."), Theme::font(12), Theme::ink2, this));
    m_header->addLayout(texts);
    m_header->addStretch(1);
    const std::optional<Note> context = ProjectContext::context(folder);
    auto *write = new SecondaryButton(context ? Catalog::tr("Edit") : Catalog::tr("Write it"), true, this);
    write->setObjectName(u"writeContext"_s);
    // The id is fixed when the card is built. An empty one stands for a folder without a Context
    // note, and the press then creates the note instead of opening it.
    connect(write, &Button::clicked, this, [this, id = context ? context->id : QString()] {
        if (!id.isEmpty())
            m_model->setRoute(Route::noteWith(id));
        else
            m_model->createContext(m_folder);
    });
    m_header->addWidget(write, 0, Qt::AlignTop);
    column->addLayout(m_header);

    m_failure = new ElidedLabel(QString(), Theme::font(12), Theme::amber, this);
    m_failure->setObjectName(u"jobFailure"_s);
    m_failure->setMaximumLines(2);
    column->addWidget(m_failure);

    const std::optional<QString> summary =
        context ? ProjectContext::summary(context->body.text(), summaryLimit) : std::nullopt;
    auto *text = summary ? new Label(*summary, Theme::font(14), Theme::ink, this)
                         : new Label(Catalog::tr("No summary yet. Write one, or ask the AI to propose it from this project's notes."),
                                     Theme::font(13), Theme::ink2, this);
    text->setObjectName(summary ? u"summary"_s : u"noSummary"_s);
    // The summary is the user's own text. With the label's automatic detection, something like <b>
    // in it could be taken for markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);

    connect(model, &AppModel::aiJobsChanged, this, &ProjectContextCard::showJob);
    connect(model, &AppModel::proposalsChanged, this, &ProjectContextCard::showJob);
    // Comes last because showJob() writes to m_failure and adds to m_header, which both have to be
    // in place.
    showJob();
}

QString ProjectContextCard::prompt(const QString &name)
{
    return Catalog::fill(Catalog::tr("Read the notes in the project “%@” with get_project_context and read_note. Then call "
                                     "update_project_context with its goal, where it stands, decisions and sources. Don't ask "
                                     "me anything: make the call now."),
                         {name});
}

void ProjectContextCard::showJob()
{
    const auto found = m_model->aiJobs().constFind(m_folder.id);
    const std::optional<AppModel::AIJob> job = found == m_model->aiJobs().constEnd() ? std::nullopt : std::optional(*found);
    enum class Control { spinner, review, ask };
    Control control = Control::ask;
    // No job, a failed one and a finished one all fall through to asking again. A proposed job
    // leads to the review only while the model still holds proposals, which is why the card
    // listens to proposalsChanged too.
    if (job && (job->kind == AppModel::AIJob::queued || job->kind == AppModel::AIJob::running))
        control = Control::spinner;
    else if (job && job->kind == AppModel::AIJob::proposed && !m_model->proposals().isEmpty())
        control = Control::review;
    const bool failed = job && job->kind == AppModel::AIJob::failed;
    // Updated before the early return below. A card that goes from no job to a failed one keeps
    // its "askAI" control, yet the message must still appear.
    m_failure->setText(failed ? job->reason : QString());
    m_failure->setVisible(failed);

    const QString name = control == Control::spinner ? u"progress"_s : control == Control::review ? u"review"_s : u"askAI"_s;
    // The object name doubles as the record of which control is up. Keeping a matching one lets a
    // spinner run on when the job goes from queued to running.
    if (m_job && m_job->objectName() == name)
        return;
    if (m_job)
        discard(m_job);
    switch (control) {
    case Control::spinner: m_job = new Spinner(this); break;
    case Control::review: {
        auto *button = new SecondaryButton(Catalog::tr("Review"), true, this);
        connect(button, &Button::clicked, this, [this] { m_model->setRoute(Route::proposals); });
        m_job = button;
        break;
    }
    case Control::ask: {
        auto *button = new SecondaryButton(Catalog::tr("Ask the AI"), true, this);
        connect(button, &Button::clicked, this, [this] { m_model->runAIJob(m_folder.id, prompt(m_folder.name), false); });
        m_job = button;
        break;
    }
    }
    m_job->setObjectName(name);
    m_header->addWidget(m_job, 0, Qt::AlignTop);
    // On later calls the card may already be on screen, and a child made then does not appear at
    // once by itself.
    m_job->show();
}

} // namespace zelk
