// The sources screen over vaults written on disk: the three lists and their limits, the batch
// buttons, the drop target fed a real QDropEvent, every status of a row, the waiting list against
// the real zelk-mcp's, and a scripted claude whose note through zelk-mcp uses up a source.
#include "../../model/ModelFixture.h"
#include "ai/AIAccess.h"
#include "app/HoverRing.h"
#include "app/InLanguage.h"
#include "app/ShownToolTip.h"
#include "app/TextFit.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/Paged.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "model/AppModel.h"
#include "views/sources/SourcesView.h"

#include <QDragEnterEvent>
#include <QJsonArray>
#include <QMimeData>
#include <QTranslator>

using namespace zelk;
using namespace zelk::test;

namespace {

// Gives each role its folder: source() writes into Sources, and Resources is called Knowledge
// here, which is where the tests put the notes that link to a source. The paths in the tests have
// to match these folder names.
const QString organization = uR"({"method":"zelk","places":[{"role":"Inbox","folder":"Inbox"},{"role":"Sources","folder":"Sources"},{"role":"Resources","folder":"Knowledge"}]})"_s;

// A test writes its files first and then calls view(), directly or through section(), rowOf() or
// statusOf(). The first such call loads the vault and builds the screen; later ones return the
// same screen without another scan, so a source written after that is not picked up by this
// fixture.
class SourcesViewTest : public ModelTest
{
protected:
    // Both files are on disk before view() hands the vault to the model, so its first scan finds
    // them.
    void SetUp() override
    {
        ModelTest::SetUp();
        vault.writeText(u".zelk/organization.json"_s, organization);
        vault.writeText(u"Knowledge/.keep"_s, QString());
    }

    // The name may hold a folder: "Sub/Deep" becomes Sources/Sub/Deep.md. The age is set by hand
    // because notes written in a quick loop would otherwise have nearly the same time, and several
    // tests check that the newest comes first.
    void source(const QString &name, int minutesAgo = 0, const QString &text = u"Text\n"_s)
    {
        const QString path = vault.writeText(u"Sources/"_s + name + u".md"_s, text);
        QFile file(path);
        // The file has to be open for setFileTime, and ReadWrite opens it without cutting off the
        // text just written.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
    }
    // The number is padded to two digits, so 1 gives "Chat 01"; the status cases look the note up
    // under that id.
    void conversation(int number)
    {
        vault.writeText(u"Sources/Conversations/Chat %1.md"_s.arg(number, 2, 10, QLatin1Char('0')),
                        u"---\ntags: [ai-conversation]\n---\nHello\n"_s);
    }

    // Builds the screen from whatever the test has written by now. The model is scanned before the
    // view is made, so the view starts with the notes in place.
    SourcesView &view()
    {
        // Blocks of an earlier drawing go once the event loop is back: let them go before looking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!m_view) {
            model.setVault(Vault(vault.path()));
            model.rescan();
            m_view = std::make_unique<SourcesView>(&model);
            m_view->resize(1000, 800);
        }
        return *m_view;
    }
    // Null when the screen has no such section, which the tests use to check that a list is
    // absent. label() and rows() use their argument unchecked, so pass them only a section known
    // to be there.
    QWidget *section(const char *name) { return view().findChild<QWidget *>(QLatin1String(name)); }
    QString label(QWidget *section) { return section->findChild<SectionLabel *>(u"sectionLabel"_s)->text(); }
    // The rows come in the order findChildren meets them in the object tree;
    // LinkedSourcesAreUsedNewestFirst relies on that being the order of the list.
    QList<QWidget *> rows(QWidget *section)
    {
        QList<QWidget *> found;
        for (QWidget *row : section->findChildren<QWidget *>(u"sourceRow"_s))
            found.append(row);
        return found;
    }
    // Look a row up again after changing the model instead of keeping the pointer: view() carries
    // out pending deletions first, and a row from an earlier drawing may be among them.
    QWidget *rowOf(const QString &id)
    {
        for (QWidget *row : view().findChildren<QWidget *>(u"sourceRow"_s))
            if (row->property("noteID").toString() == id)
                return row;
        return nullptr;
    }
    // Flattens a row's status into strings in a fixed order: the progress indicator, the text,
    // then the buttons. A queued job gives {"progress", "In line…"}. A missing row or status gives
    // a text in brackets, so a failed comparison says which of the two was not found.
    QStringList statusOf(const QString &id)
    {
        QStringList shown;
        QWidget *row = rowOf(id);
        if (!row)
            return {u"(no row)"_s};
        QWidget *status = row->findChild<QWidget *>(u"status"_s);
        if (!status)
            return {u"(no status)"_s};
        if (status->findChild<QWidget *>(u"progress"_s))
            shown << u"progress"_s;
        // The text can be a Label or an ElidedLabel under the same object name, so both types are
        // tried. A failure's message is looked up as an ElidedLabel in the tests below.
        if (auto *text = status->findChild<Label *>(u"statusText"_s))
            shown << text->text();
        if (auto *text = status->findChild<ElidedLabel *>(u"statusText"_s))
            shown << text->text();
        for (Button *button : status->findChildren<Button *>())
            shown << button->text();
        return shown;
    }

    // Declared before the view, so it is destroyed after it: the view holds a pointer to this
    // model.
    AppModel model;
    std::unique_ptr<SourcesView> m_view;
};

} // namespace

// One note is the edge where "process all" would do no more than the row's own button;
// TheWaitingListsButtonsRingsShowWhole finds that button with two. The sections without notes are
// left out altogether, not shown empty.
TEST_F(SourcesViewTest, OneWaitingNoteHasNoBatchButton)
{
    source(u"Alone"_s);
    EXPECT_EQ(label(section("waiting")), u"Waiting to process (1)"_s);
    EXPECT_FALSE(view().findChild<Button *>(u"processAll"_s));
    EXPECT_FALSE(section("conversations"));
    EXPECT_FALSE(section("used"));
}

// The heading counts all 60 notes while the list's model holds the first 50, which leaves 60 - 50
// = 10 for the "Show more" button.
TEST_F(SourcesViewTest, SixtyWaitingShowFiftyAndShowMore)
{
    for (int i = 0; i < 60; ++i)
        source(u"Source %1"_s.arg(i), i);
    view();
    EXPECT_EQ(label(section("waiting")), u"Waiting to process (60)"_s);
    ASSERT_TRUE(view().findChild<Button *>(u"processAll"_s));
    Paged *list = view().waitingList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 50);
    ASSERT_TRUE(list->showMoreButton());
    EXPECT_EQ(list->showMoreButton()->text(), u"Show more (10)"_s);
}

// Three different numbers come from the same 35 notes: the heading counts them all, 30 get a row,
// and the batch button offers 10.
TEST_F(SourcesViewTest, ThirtyFiveConversationsListThirtyAndBatchTen)
{
    for (int i = 0; i < 35; ++i)
        conversation(i);
    EXPECT_EQ(label(section("conversations")), u"AI conversations to process (35)"_s);
    EXPECT_EQ(rows(section("conversations")).size(), 30);
    auto *next = view().findChild<Button *>(u"processNext"_s);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(), u"Process the next 10"_s);
    // A conversation in the Sources folder is never a waiting or used source.
    EXPECT_FALSE(section("waiting"));
    EXPECT_FALSE(section("used"));
}

TEST_F(SourcesViewTest, LinkedSourcesAreUsedNewestFirst)
{
    source(u"Old"_s, 60);
    source(u"Sub/Deep"_s, 30);
    source(u"New"_s, 5);
    // The links give bare names, so [[Deep]] has to reach Sources/Sub/Deep.md. They stand in the
    // order Old, Deep, New, while the rows are expected by age: 5, 30, then 60 minutes.
    vault.writeText(u"Knowledge/Idea.md"_s, u"From [[Old]], [[Deep]] and [[New]].\n"_s);
    EXPECT_FALSE(section("waiting"));
    EXPECT_EQ(label(section("used")), u"Already used (3)"_s);
    QStringList ids;
    for (QWidget *row : rows(section("used")))
        ids << row->property("noteID").toString();
    EXPECT_EQ(ids, (QStringList{u"Sources/New.md"_s, u"Sources/Sub/Deep.md"_s, u"Sources/Old.md"_s}));
    QTest::mouseClick(rowOf(u"Sources/Old.md"_s)->findChild<Button *>(u"openNote"_s), Qt::LeftButton);
    EXPECT_EQ(model.route(), Route::noteWith(u"Sources/Old.md"_s));
}

// The events go straight to the zone with sendEvent, which returns once they are handled, so the
// zone's state can be checked on the next line. Reading the files goes on after the drop returns,
// hence the wait before looking for the notes.
TEST_F(SourcesViewTest, ADropOfTwoFilesAddsThemInOrder)
{
    TempFolder outside;
    const QString first = outside.writeText(u"First.txt"_s, u"One\n"_s);
    const QString second = outside.writeText(u"Second.txt"_s, u"Two\n"_s);
    SourceDropZone *zone = view().dropZone();
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zone, &enter);
    EXPECT_TRUE(zone->isTargeted());
    EXPECT_EQ(zone->fillColor(), Theme::accentSoft().color());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zone, &drop);
    EXPECT_FALSE(zone->isTargeted());
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(model.isReadingSources());
    ASSERT_TRUE(waitFor([&] { return !model.isReadingSources(); }));
    settle();
    // Each dropped .txt file ends up as a .md note of the same name in the Sources folder.
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"Sources/First.md"_s)));
    EXPECT_TRUE(QFileInfo::exists(vault.file(u"Sources/Second.md"_s)));
    // One after the other: the second is the newer note.
    EXPECT_LE(QFileInfo(vault.file(u"Sources/First.md"_s)).lastModified(), QFileInfo(vault.file(u"Sources/Second.md"_s)).lastModified());
    // The drag events only point to the data and do not own it, so it must outlive both and be
    // deleted here.
    delete data;
}

// Each status a waiting row can show: the job's state against the proposals citing the note.
struct StatusCase
{
    // Also becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char *name;
    // Without a value, no job is set for the note at all.
    std::optional<AppModel::AIJob> job;
    // How many proposals link to the note. This is separate from the count inside a proposed job,
    // so the two can disagree.
    int citing;
    bool conversation;
    // What statusOf() should return, in its order: progress, text, buttons.
    QStringList shown;
};

// GoogleTest finds this overload by its name and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const StatusCase &row, std::ostream *out) { *out << row.name; }

// The fixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SourcesViewStatus : public SourcesViewTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SourcesViewStatus, ShowsTheFirstCaseThatApplies)
{
    const QString id = GetParam().conversation ? u"Sources/Conversations/Chat 01.md"_s : u"Sources/Report.md"_s;
    if (GetParam().conversation)
        conversation(1);
    else
        source(u"Report"_s);
    // The screen is built before the job and the proposals are set, so the row has to follow the
    // model's changes, not just be right when first drawn.
    view();
    if (GetParam().job)
        model.setAIJobs({{id, *GetParam().job}});
    QList<Proposal> proposals;
    for (int i = 0; i < GetParam().citing; ++i) {
        Proposal proposal;
        proposal.tool = u"create_note"_s;
        // A proposal counts as citing the note through the wiki link in its text; nothing else in
        // it names the source.
        proposal.after = GetParam().conversation ? u"See [[Chat 01]]."_s : u"See [[Report]]."_s;
        proposals.append(proposal);
    }
    model.setProposals(proposals);
    EXPECT_EQ(statusOf(id), GetParam().shown);
}

const AppModel::AIJob queued{AppModel::AIJob::queued, 0, {}};
const AppModel::AIJob running{AppModel::AIJob::running, 0, {}};

// The cases fix which state wins. A queued job hides even two citing proposals; citing proposals
// win over a failed job and need no job at all; a proposed job whose proposals are gone falls back
// to the plain button. The number shown is that of the citing proposals, not the job's own. A
// running conversation shows progress without a text.
INSTANTIATE_TEST_SUITE_P(Cases, SourcesViewStatus, ::testing::Values(
    StatusCase{"noJob", std::nullopt, 0, false, {u"Process with AI"_s}},
    StatusCase{"queued", queued, 2, false, {u"progress"_s, u"In line…"_s}},
    StatusCase{"running", running, 0, false, {u"progress"_s, u"Processing…"_s}},
    StatusCase{"proposed", AppModel::AIJob::proposedWith(2), 2, false, {u"2 notes proposed"_s, u"Review"_s}},
    StatusCase{"citingWithoutJob", std::nullopt, 1, false, {u"1 note proposed"_s, u"Review"_s}},
    StatusCase{"proposedAllRejected", AppModel::AIJob::proposedWith(1), 0, false, {u"Process with AI"_s}},
    StatusCase{"failed", AppModel::AIJob::failedWith(u"Claude AI usage limit reached."_s), 0, false,
               {u"Claude AI usage limit reached."_s, u"Try again"_s}},
    StatusCase{"failedButCited", AppModel::AIJob::failedWith(u"Oops"_s), 1, false, {u"1 note proposed"_s, u"Review"_s}},
    StatusCase{"conversationRunning", running, 0, true, {u"progress"_s}},
    StatusCase{"conversationNoJob", std::nullopt, 0, true, {u"Process with AI"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

// A failed job's message can be an assistant's answer: its tooltip shows it as written.
TEST_F(SourcesViewTest, AFailedJobsMessageIsShownAsWritten)
{
    source(u"Report"_s);
    view();
    for (const QString &message : markupLikeTexts()) {
        model.setAIJobs({{u"Sources/Report.md"_s, AppModel::AIJob::failedWith(message)}});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget *row = rowOf(u"Sources/Report.md"_s);
        ASSERT_TRUE(row);
        auto *reason = row->findChild<ElidedLabel *>(u"statusText"_s);
        ASSERT_TRUE(reason) << message.toStdString();
        EXPECT_EQ(shownToolTip(reason->toolTip()), message);
    }
}

// The assistant's failure may run over several lines (its own answer, a tool's error output):
// the row shows it on its one line, lines joined, not two lines squeezed into one line's height.
TEST_F(SourcesViewTest, AFailureOfSeveralLinesShowsOnOneLine)
{
    source(u"Report"_s);
    view();
    model.setAIJobs({{u"Sources/Report.md"_s, AppModel::AIJob::failedWith(u"The tool stopped.\n\nIt said: no room."_s)}});
    view().show();
    // The lines shown depend on the label's final width, and handling one round of layout events
    // can post another, so several rounds are run.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    auto *reason = rowOf(u"Sources/Report.md"_s)->findChild<ElidedLabel *>(u"statusText"_s);
    ASSERT_TRUE(reason);
    // The blank line between the two sentences shrinks to a single space on the row, while the
    // tooltip below keeps both line breaks.
    EXPECT_EQ(reason->shownLines(), QStringList{u"The tool stopped. It said: no room."_s});
    EXPECT_EQ(shownToolTip(reason->toolTip()), u"The tool stopped.\n\nIt said: no room."_s);
}

// The header's buttons light their ring whole: their holder leaves the ring its room.
TEST_F(SourcesViewTest, TheHeaderButtonsRingsShowWhole)
{
    source(u"Report"_s);
    view().show();
    QCoreApplication::processEvents();
    for (const char *name : {"addFiles", "importConversations"}) {
        auto *button = view().findChild<FilledButton *>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(ringCut(button), QString()) << name;
    }
}

// Keeps the fixture's helpers and adds the language as the parameter; the suite below runs the
// test once for each entry of languages.
class SourcesInLanguage : public InLanguage<SourcesViewTest>
{
};

// In every language the header's buttons keep their whole labels and their rings, the title's
// sentence wraps beside them, and the lists cut no text: the screen as wide as the detail area
// of a 1280-point window.
TEST_P(SourcesInLanguage, NoTextOrRingIsCut)
{
    // Two waiting sources and a conversation, so that the batch button and both lists are on the
    // screen to be measured.
    source(u"Alpha"_s, 2);
    source(u"Beta"_s, 1);
    conversation(1);
    view().resize(1040, 800);
    view().show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (const FilledButton *button : view().findChildren<FilledButton *>()) {
        // Asks whether the button would be seen with the screen shown; one hidden on purpose has
        // no ring to check.
        if (button->isVisibleTo(&view())) {
            EXPECT_EQ(ringCut(button), QString()) << button->objectName().toStdString();
        }
    }
    EXPECT_EQ(cutTexts(&view()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, SourcesInLanguage, ::testing::ValuesIn(languages), languageName);

TEST_F(SourcesViewTest, TheWaitingListsButtonsRingsShowWhole)
{
    source(u"Alpha"_s, 2);
    // The second source is needed: with one alone there is no processAll button to check.
    source(u"Beta"_s, 1);
    view().show();
    QCoreApplication::processEvents();
    const QList<FilledButton *> buttons = view().findChildren<FilledButton *>();
    QStringList seen;
    for (const FilledButton *button : buttons) {
        if (!button->isVisibleTo(&view()))
            continue;
        seen << button->objectName();
        EXPECT_EQ(ringCut(button), QString()) << button->objectName().toStdString();
    }
    // Without these two checks the loop would also pass if it had met no button at all. They prove
    // that it measured the batch button and a row's status button.
    EXPECT_TRUE(seen.contains(u"processAll"_s)) << seen.join(u' ').toStdString();
    EXPECT_TRUE(seen.contains(u"statusButton"_s)) << seen.join(u' ').toStdString();
}

// Compares the waiting list worked out by the view with the one the server reports for the same
// vault, order included. Used is left out because Idea links to it, and the chat because it is a
// conversation.
TEST_F(SourcesViewTest, WaitingIsWhatTheServerLists)
{
    source(u"Alpha"_s, 20);
    source(u"Beta"_s, 10);
    source(u"Sub/Gamma"_s, 5);
    source(u"Used"_s, 1);
    vault.writeText(u"Knowledge/Idea.md"_s, u"From [[Used]].\n"_s);
    conversation(1);
    AIAccess access;
    access.vaultPath = vault.path();
    // Saved before the server is called, as this is where the test names the vault it should
    // serve.
    access.save(AIAccess::defaultDirectory());
    QStringList served;
    for (const QJsonValue &record : QJsonDocument::fromJson(resultText(callServer(u"list_unprocessed_sources"_s, {})).toUtf8())
                                        .object().value(u"sources"_s).toArray())
        served << record.toObject().value(u"path"_s).toString();
    // Loads the vault into the model; the snapshot read below would otherwise not hold these
    // notes.
    view();
    QStringList shown;
    for (const Note &note : SourcesView::lists(model.snapshot()).waiting)
        shown << note.id;
    EXPECT_EQ(shown, served);
    // The fixed list guards against both sides being wrong in the same way, such as both being
    // empty. The ages are 5, 10 and 20 minutes, newest first.
    EXPECT_EQ(shown, (QStringList{u"Sources/Sub/Gamma.md"_s, u"Sources/Beta.md"_s, u"Sources/Alpha.md"_s}));
}

// Follows one source all the way: queued, proposed by the assistant, approved, then listed as used
// because the new note links to it.
TEST_F(SourcesViewTest, AnAssistantsLinkedNoteUsesTheSourceUp)
{
    TempFolder job;
    ScopedEnvironment jobFolder("ZELK_JOB", job.path());
    const QString bin = QDir::homePath() + u"/.local/bin"_s;
    QDir().mkpath(bin);
    // QFile::copy does not overwrite, so a script left by an earlier run has to go first. The copy
    // then gets the owner's execute permission so that it can be started.
    QFile::remove(bin + u"/claude"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELK_MODEL_DATA "/claude-job.sh"), bin + u"/claude"_s));
    QFile::setPermissions(bin + u"/claude"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::copy(QStringLiteral(ZELK_MODEL_DATA "/silent.jsonl"), job.file(u"stream"_s));
    // Three JSON-RPC messages, one per line: the handshake, the notice that it is complete, which
    // has no id because it expects no answer, and the create_note call. The [[Report]] link in its
    // body is what later ties the proposal to the source.
    job.writeText(u"calls"_s,
                  uR"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"claude","version":"1"}}})"
                  "\n"
                  R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                  "\n"
                  R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_note","arguments":{"title":"Numbers rose","body":"They rose, says [[Report]]."}}})"
                  "\n"_s);
    AIAccess access;
    access.vaultPath = vault.path();
    access.canCreateNotes = true;
    // With approval asked for, the assistant's note has to show up as a proposal first; the test
    // approves it further down.
    access.approval = ApprovalLevel::always;
    access.save(AIAccess::defaultDirectory());
    model.mcpServerPath = QStringLiteral(ZELK_MCP_PROGRAM);
    source(u"Report"_s);
    view();

    model.process(*model.note(u"Sources/Report.md"_s));
    // Checked before the event loop runs again, while the job is still waiting for its turn.
    EXPECT_EQ(statusOf(u"Sources/Report.md"_s), (QStringList{u"progress"_s, u"In line…"_s}));
    // Waits until the queue has stopped and the job has reached any end, failure included, so that
    // a failed run shows its message in the next check instead of only timing out. The end() test
    // comes before the iterator is read, as the job may be missing from the map.
    ASSERT_TRUE(waitFor([&] {
        const auto job = model.aiJobs().constFind(u"Sources/Report.md"_s);
        return !model.isRunningAIQueue && job != model.aiJobs().constEnd() && job->kind != AppModel::AIJob::queued
               && job->kind != AppModel::AIJob::running;
    }, 90000));
    EXPECT_EQ(statusOf(u"Sources/Report.md"_s), (QStringList{u"1 note proposed"_s, u"Review"_s}));
    ASSERT_EQ(model.proposals().size(), 1);
    model.approve(model.proposals().first());
    // Each try goes through view(), so it looks at the current drawing and not at blocks about to
    // be deleted.
    ASSERT_TRUE(waitFor([&] { return section("used") != nullptr; }, 60000));
    EXPECT_EQ(label(section("used")), u"Already used (1)"_s);
    EXPECT_FALSE(section("waiting"));
}
