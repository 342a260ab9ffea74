// The project context card in its place on a project's page and on its own: writing and
// editing the Context note, the summary and its limit, the job control in every state, and a
// scripted claude whose update_project_context through the real zelk-mcp becomes a proposal
// that, approved, is the summary.
#include "ReviewFixture.h"
#include "app/ChatTools.h"
#include "ai/AIAccess.h"
#include "design/Controls.h"
#include "services/ProjectContext.h"
#include "views/browse/CollectionDetailView.h"
#include "views/review/ProjectContextCard.h"

using namespace zelk;
using namespace zelk::test;

namespace {

// The tests bring the project into a state through notes, jobs or proposals, then compare all of
// the card's controls as one ordered list of strings. The page is built on first use and flushed
// on every later access, and the card is looked up anew each time, so no test holds on to a card
// that a rebuild has replaced. Most set the state directly in the model; the last one runs the
// whole path from the button to the approved note. This path is both the folder on disk and the
// key of the project's job.
const QString project = u"Projects/Website"_s;

class ContextCard : public ReviewTest
{
protected:
    // The note gives the project some content but no Context.md, which is where the tests for a
    // missing summary start.
    void SetUp() override
    {
        ReviewTest::SetUp();
        note(project + u"/Launch.md"_s, u"Launch in May.\n"_s);
    }
    // Writes to disk without telling the model. Its callers use it before the first page(), so the
    // screen opens on the finished note.
    void writeContext(const QString &body) { ProjectContext::writeContext(Vault(vault.path()), body, project); }

    // The project's page, whose card is found again after each rebuild.
    QWidget &page()
    {
        if (!screen) {
            open();
            show<CollectionDetailView>([this] { return new CollectionDetailView(&model, project); });
        }
        flush();
        return *screen;
    }
    QWidget *card()
    {
        const QList<ProjectContextCard *> cards = visible<ProjectContextCard>(&page(), "projectContextCard");
        // Two cards count as none, so a rebuild that left the old one behind shows up as "(no
        // card)" in the compared list.
        return cards.size() == 1 ? cards.first() : nullptr;
    }
    // The job control, the failure line when shown, and the buttons, in order.
    QStringList controls()
    {
        QStringList shown;
        QWidget *in = card();
        if (!in)
            return {u"(no card)"_s};
        if (!visible(in, "progress").isEmpty())
            shown << u"spinner"_s;
        for (const QString &text : texts(in, "jobFailure"))
            shown << u"failed: "_s + text;
        // The order is that of these names, not of the places on screen. The first button keeps
        // its name whether it reads "Write it" or "Edit".
        for (const char *name : {"writeContext", "review", "askAI"})
            shown << texts(in, name);
        return shown;
    }
    void job(const std::optional<AppModel::AIJob> &state)
    {
        QHash<QString, AppModel::AIJob> jobs;
        if (state)
            jobs.insert(project, *state);
        // Replaces the model's whole job table and bypasses the queue, so a state can be shown
        // without running anything. An empty optional clears it.
        model.setAIJobs(jobs);
    }
};

} // namespace

TEST_F(ContextCard, WriteItOpensANewContextNote)
{
    EXPECT_EQ(controls(), (QStringList{u"Write it"_s, u"Ask the AI"_s}));
    EXPECT_EQ(texts(card(), "noSummary"),
              QStringList{u"No summary yet. Write one, or ask the AI to propose it from this project's notes."_s});
    click(card(), "writeContext");
    EXPECT_EQ(model.route(), Route::noteWith(project + u"/Context.md"_s));
    EXPECT_TRUE(QFile::exists(vault.file(project + u"/Context.md"_s)));
    // The route and the file are there right after the click, but the card has to learn of the new
    // note first, hence the wait.
    ASSERT_TRUE(waitFor([&] { return texts(card(), "writeContext") == QStringList{u"Edit"_s}; }));
}

TEST_F(ContextCard, HeadingsOnlyIsNoSummaryWithEdit)
{
    // The note exists, so the button offers to edit it, yet headings without text below them don't
    // count as a summary.
    writeContext(u"## Goal\n\n## Where it stands\n"_s);
    EXPECT_EQ(controls(), (QStringList{u"Edit"_s, u"Ask the AI"_s}));
    EXPECT_EQ(texts(card(), "noSummary").size(), 1);
    EXPECT_TRUE(texts(card(), "summary").isEmpty());
    click(card(), "writeContext");
    EXPECT_EQ(model.route(), Route::noteWith(project + u"/Context.md"_s));
}

TEST_F(ContextCard, ALongSummaryShowsItsFirstTwoHundredCharacters)
{
    const QString line = QString(250, u'x');
    writeContext(u"## Goal\n"_s + line + u"\n"_s);
    // Of the 250 characters the last 50 are cut without an ellipsis, and the heading doesn't count
    // towards the 200.
    EXPECT_EQ(texts(card(), "summary"), QStringList{line.left(200)});
    // Plain text keeps tags written in a note from being rendered as markup.
    EXPECT_EQ(qobject_cast<QLabel *>(visible(card(), "summary").value(0))->textFormat(), Qt::PlainText);
}

TEST_F(ContextCard, TheJobControlFollowsTheJobAndTheProposals)
{
    // Builds the card first, so each change below has to reach one that is already on screen.
    page();
    job(AppModel::AIJob{AppModel::AIJob::queued, 0, {}});
    EXPECT_EQ(controls(), (QStringList{u"spinner"_s, u"Write it"_s}));
    job(AppModel::AIJob{AppModel::AIJob::running, 0, {}});
    EXPECT_EQ(controls(), (QStringList{u"spinner"_s, u"Write it"_s}));

    Proposal waiting;
    waiting.tool = u"update_project_context"_s;
    waiting.title = u"Website"_s;
    model.setProposals({waiting});
    job(AppModel::AIJob::proposedWith(1));
    EXPECT_EQ(controls(), (QStringList{u"Write it"_s, u"Review"_s}));
    click(card(), "review");
    EXPECT_EQ(model.route(), Route(Route::proposals));

    // The job still says one proposal, but none is waiting any more. That alone brings back the
    // question button, so Review depends on the waiting proposals too.
    model.setProposals({});
    EXPECT_EQ(controls(), (QStringList{u"Write it"_s, u"Ask the AI"_s}));

    job(AppModel::AIJob::failedWith(u"No answer came back."_s));
    EXPECT_EQ(controls(), (QStringList{u"failed: No answer came back."_s, u"Write it"_s, u"Ask the AI"_s}));
    auto *failure = visible<ElidedLabel>(card(), "jobFailure").value(0);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->maximumLines(), 2);
}

TEST_F(ContextCard, TheAssistantsProposalThroughTheRealServerBecomesTheSummary)
{
    TempFolder scenario;
    ScopedEnvironment jobFolder("ZELK_JOB", scenario.path());
    ASSERT_TRUE(installChatTool(u"claude"_s, QStringLiteral(ZELK_MODEL_DATA "/claude-job.sh")));
    QFile::copy(QStringLiteral(ZELK_MODEL_DATA "/silent.jsonl"), scenario.file(u"stream"_s));
    // One message per line: the handshake, its notification, which has no id and gets no answer,
    // and the tool call. Inside the raw strings \n stays a JSON escape that becomes a line break
    // in the note's text; the separate "\n" literals end the messages.
    scenario.writeText(u"calls"_s,
                       uR"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"claude","version":"1"}}})"
                       "\n"
                       R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                       "\n"
                       R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"update_project_context","arguments":{"project":"Projects/Website","text":"## Goal\nShip the new site in May.\n"}}})"
                       "\n"_s);
    AIAccess access;
    access.vaultPath = vault.path();
    access.canEditNotes = true;
    access.canCreateNotes = true;
    // With approval always required, the tool call has to end as a proposal and not as a written
    // note.
    access.approval = ApprovalLevel::always;
    access.save(AIAccess::defaultDirectory());
    model.mcpServerPath = QStringLiteral(ZELK_MCP_PROGRAM);

    click(card(), "askAI");
    EXPECT_EQ(controls(), (QStringList{u"spinner"_s, u"Write it"_s}));
    ASSERT_TRUE(waitFor([&] {
        const auto job = model.aiJobs().constFind(project);
        // An idle queue alone isn't enough, since a failed job leaves it idle as well; the job
        // must also have ended in a proposal.
        return !model.isRunningAIQueue && job != model.aiJobs().constEnd() && job->kind == AppModel::AIJob::proposed;
    }, 90000));
    EXPECT_EQ(controls(), (QStringList{u"Write it"_s, u"Review"_s}));
    // The prompt's line breaks are folded into spaces before comparing, and a second run would add
    // text and break the equality.
    EXPECT_EQ(QString::fromUtf8(scenario.read(u"runs"_s)).trimmed(), ProjectContextCard::prompt(u"Website"_s).simplified());
    ASSERT_EQ(model.proposals().size(), 1);
    EXPECT_EQ(model.proposals().first().tool, u"update_project_context"_s);
    // Nothing may reach the disk before the approval.
    EXPECT_FALSE(QFile::exists(vault.file(project + u"/Context.md"_s)));

    model.approve(model.proposals().first());
    ASSERT_TRUE(waitFor([&] { return texts(card(), "summary") == QStringList{u"Ship the new site in May."_s}; }, 60000));
    EXPECT_EQ(controls(), (QStringList{u"Edit"_s, u"Ask the AI"_s}));
}
