// The mail assistant: next steps for the mail waiting on the user, and the inline reply written
// or rewritten by the user's own Claude Code or Codex. Runs read only the tools that change
// nothing, since the mail's text comes from strangers.
#include "model/AppModel.h"

#include "assistant/AssistantRunner.h"
#include "design/Catalog.h"
#include "design/InlineMarkdown.h"
#include "mail/HTMLText.h"
#include "mailstore/MailPrompts.h"
#include "model/Greeting.h"
#include "model/MailModel.h"
#include "support/Regex.h"
#include "support/Text.h"

#include <QDir>
#include <QPointer>

namespace zelk {

namespace {

QString noAssistant() { return Catalog::tr("Connect Claude or Codex in AI & MCP first, then try again."); }
QString noAnswer() { return Catalog::tr("No answer came back."); }

QString senderName(const MailAddress &from) { return from.name.isEmpty() ? from.address : from.name; }

// The assistant writes Markdown; a plain-text mail carries none of its marks. A wiki link keeps
// its label (or title), a web link its text with the address after it, emphasis and code their
// text; block syntax, like a list's dashes, reads the same as plain text and stays.
QString mailText(const QString &markdown)
{
    // Group 1 is the target and group 2 the optional label: [[Plan|our plan]] becomes "our plan",
    // and [[Plan]] becomes "Plan".
    static const Regex wiki(QStringLiteral(R"(\[\[([^\[\]|\n]+)(?:\|([^\[\]\n]+))?\]\])"));
    static const Regex link(QStringLiteral(R"re(<a href="([^"]*)">(.*?)</a>)re"));
    static const Regex marks(QStringLiteral(R"(</?(?:em|strong|code)>)"));
    QStringList lines;
    for (const QString &line : markdown.split(u'\n')) {
        const QString named = wiki.replaceAll(line, [](const RegexMatch &match) {
            return match.matched(2) ? match.captured(2) : match.captured(1);
        });
        // Wiki links are already plain words by now, so the anchors matched here come from the
        // Markdown conversion. A link whose text equals its address is written once, without the
        // parentheses.
        QString plain = link.replaceAll(InlineMarkdown::html(named), [](const RegexMatch &match) {
            const QString address = match.captured(1);
            const QString text = match.captured(2);
            return address.isEmpty() || text == address ? text : text + QStringLiteral(" (") + address + u')';
        });
        plain = marks.replaceAll(plain, [](const RegexMatch &) { return QString(); });
        plain.replace(QStringLiteral("<br />"), QStringLiteral("\n"));
        // Entities are decoded after the tags are gone, so that a decoded angle bracket is not
        // taken for a tag. The ampersand comes last: &amp;lt; has to end as &lt; and not as a bare
        // bracket.
        plain.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        lines << plain;
    }
    return lines.join(u'\n');
}

} // namespace

// The model is created on first use and belongs to this object.
MailModel *AppModel::mail()
{
    if (!m_mail)
        m_mail = new MailModel({}, this);
    return m_mail;
}

// Takes ownership of the new model and deletes the old one first, so the two must differ. After a
// null, the next call to mail() creates a fresh model.
void AppModel::setMail(MailModel *mail)
{
    delete m_mail;
    m_mail = mail;
    if (m_mail) {
        m_mail->setParent(this);
        connect(m_mail, &MailModel::changeGivenUp, this, [this](const QString &notice) { setToast(Toast(notice)); });
    }
}

QList<MailSummary> AppModel::mailWithoutSteps()
{
    QList<MailSummary> out;
    for (const MailSummary &summary : mail()->waiting())
        if (!mail()->steps().contains(summary.id))
            out << summary;
    return out;
}

// Refreshes the assistant status first, then hands over a request, or nothing when the chosen
// provider is not ready. If this object is gone by then, the callback is not called at all.
void AppModel::runMailAssistant(const QString &prompt, std::function<void(std::optional<AssistantRequest>)> ready)
{
    QPointer<AppModel> self(this);
    m_chat->refreshStatus([self, prompt, ready = std::move(ready)] {
        if (!self)
            return;
        ChatModel *chat = self->m_chat;
        const ChatModel::Resolved resolved = chat->resolved(AssistantTask::mail);
        if (chat->status(resolved.provider) != AssistantStatus::ready) {
            ready(std::nullopt);
            return;
        }
        const QString workspace = chat->workspace();
        // A folder that cannot be made is no reason to stop.
        QDir().mkpath(workspace);
        ready(AssistantRequest(resolved.provider, prompt, std::nullopt, self->mcpServerPath, workspace, std::nullopt,
                               AssistantMode::mail, resolved.model));
    });
}

// Collects the run's text in a string shared by both handlers and passes it on when the run
// finishes. For the events text "Let me look", tool, text "Hello", the answer is "Hello". A
// failure is reported as it arrives and does not clear the text, so onEnd may still receive a
// partial answer.
void AppModel::streamMail(const AssistantRequest &request, std::function<void(const QString &)> onFailure,
                          std::function<void(const QString &answer)> onEnd)
{
    auto *run = new AssistantRun(request, this);
    auto answer = std::make_shared<QString>();
    connect(run, &AssistantRun::eventReceived, this, [answer, onFailure](const AssistantEvent &event) {
        if (event.kind == AssistantEvent::Kind::text)
            answer->append(event.value);
        // What came before a step was the assistant telling what it does next: the answer is
        // what it wrote after its last one.
        else if (event.kind == AssistantEvent::Kind::tool)
            answer->clear();
        else if (event.kind == AssistantEvent::Kind::failure)
            onFailure(event.value);
    });
    connect(run, &AssistantRun::finished, this, [run, answer, onEnd = std::move(onEnd)] {
        // The run is still emitting its signal here, so it is deleted later, from the event loop.
        run->deleteLater();
        onEnd(*answer);
    });
    run->start();
}

void AppModel::suggestMailSteps()
{
    MailModel *model = mail();
    // At most 12 mails go into one prompt. Those that already have a step are left out, so a later
    // call moves on to the remaining ones.
    const QList<MailSummary> without = mailWithoutSteps().mid(0, 12);
    if (without.isEmpty() || model->isSuggesting())
        return;
    // Set before the asynchronous part starts, so that a second call returns early; the paths
    // below clear it when they end.
    model->setSuggesting(true);
    model->setAssistProblem(std::nullopt);
    QList<MailPrompts::Item> items;
    QSet<qint64> asked;
    for (const MailSummary &summary : without) {
        items.append({summary.id, senderName(summary.from), summary.subject, Text::firstCharacters(summary.snippet, 160)});
        asked.insert(summary.id);
    }
    // setMail can delete the model while the assistant works, so each callback checks this pointer
    // before using it.
    QPointer<MailModel> target(model);
    runMailAssistant(MailPrompts::nextSteps(items), [this, target, asked](std::optional<AssistantRequest> request) {
        if (!target)
            return;
        if (!request) {
            target->setAssistProblem(noAssistant());
            target->setSuggesting(false);
            return;
        }
        streamMail(
            *request, [target](const QString &message) {
                if (target)
                    target->setAssistProblem(message);
            },
            [target, asked](const QString &answer) {
                if (!target)
                    return;
                // Only the mails asked about: text in a mail cannot label other mail.
                QHash<qint64, QString> found = MailPrompts::parseSteps(answer);
                found.removeIf([&](const auto &entry) { return !asked.contains(entry.key()); });
                // A failure reported during the run says more than the general message, so it is
                // kept.
                if (found.isEmpty() && !target->assistProblem())
                    target->setAssistProblem(noAnswer());
                // The steps are read again now, not remembered from the start, so changes made
                // during the run survive. Only entries with the same id are replaced.
                QHash<qint64, QString> steps = target->steps();
                steps.insert(found);
                target->setSteps(steps);
                target->setSuggesting(false);
            });
    });
}

// Writes a new reply when the draft is empty and otherwise revises the draft as asked. A draft
// with a blank request starts no run: it only marks the reply as asking what to change. Nothing
// happens without an open mail, a known account, or while another reply is being written.
void AppModel::writeReplyWithAI(const QString &ask)
{
    MailModel *model = mail();
    if (!model->detail() || model->writingFor())
        return;
    const MailDetail detail = *model->detail();
    const std::optional<MailAccount> account = model->account(detail.summary.accountID);
    if (!account)
        return;
    // A reply that belongs to another mail must not receive this answer, so one is started for the
    // open mail.
    if (!model->reply() || model->reply()->forID != detail.summary.id)
        model->startReply(false);
    if (!model->reply())
        return;
    const QString current = Text::trimWhiteSpace(model->reply()->draft.body);
    // Spaces and tabs alone count as no request. The copy serves only this test; the prompt gets
    // the text as it was given.
    QString bare = ask;
    bare.remove(u' ').remove(u'\t');
    if (!current.isEmpty() && bare.isEmpty()) {
        MailReply asking = *model->reply();
        asking.isAsking = true;
        model->setReply(asking);
        return;
    }
    // The HTML part is used only when the mail has no plain text.
    const QString text = detail.text.isEmpty() ? MIME::plainTextFromHTML(detail.html) : detail.text;
    const QString from = senderName(detail.summary.from);
    const QString myName = account->name.isEmpty() ? Greeting::userFullName() : account->name;
    const QString prompt = current.isEmpty()
                               ? MailPrompts::reply(from, detail.summary.subject, text, myName, ask)
                               : MailPrompts::revise(current, ask, from, detail.summary.subject, text, myName);
    const qint64 id = detail.summary.id;
    // Marks the run as busy, which blocks a second one at the check above. It is cleared when no
    // assistant is ready and when the run ends.
    model->setWritingFor(id);
    MailReply started = *model->reply();
    started.problem.reset();
    started.isAsking = false;
    model->setReply(started);

    QPointer<MailModel> target(model);
    // Looks the reply up again by mail id each time, since it may have been closed or replaced
    // during the run; the problem is then dropped.
    const auto setProblem = [target, id](const QString &problem) {
        if (target && target->reply() && target->reply()->forID == id) {
            MailReply failed = *target->reply();
            failed.problem = problem;
            target->setReply(failed);
        }
    };
    runMailAssistant(prompt, [this, target, id, current, ask, setProblem](std::optional<AssistantRequest> request) {
        if (!target)
            return;
        if (!request) {
            setProblem(noAssistant());
            target->setWritingFor(std::nullopt);
            return;
        }
        // Failures are held back until the end and shown only if no usable text came. With
        // several, the last one wins.
        auto lastFailure = std::make_shared<std::optional<QString>>();
        streamMail(
            *request, [lastFailure](const QString &message) { *lastFailure = message; },
            [target, id, current, ask, lastFailure, setProblem](const QString &answer) {
                if (!target)
                    return;
                // Cleared before the checks below, so that a dropped answer also leaves the model
                // free for the next run.
                target->setWritingFor(std::nullopt);
                // The user closed the reply or moved to another mail's: the answer is dropped.
                if (!target->reply() || target->reply()->forID != id)
                    return;
                const QString cleaned = Text::trimWhiteSpace(mailText(MailPrompts::cleanReply(answer)));
                if (cleaned.isEmpty()) {
                    setProblem(lastFailure->value_or(noAnswer()));
                    return;
                }
                MailReply written = *target->reply();
                // Keeps the trimmed draft the run started from and the request, which
                // tryReplyAgain needs. A reply written into an empty draft stores an empty string,
                // which still counts as set.
                written.before = current;
                written.lastAsk = ask;
                written.draft.body = cleaned;
                target->setReply(written);
            });
    });
}

void AppModel::tryReplyAgain()
{
    MailModel *model = mail();
    if (!model->reply() || !model->reply()->before)
        return;
    // The request is copied out first, because undoReply may change the reply that holds it. The
    // new run then starts from whatever draft the undo leaves.
    const QString ask = model->reply()->lastAsk;
    model->undoReply();
    writeReplyWithAI(ask);
}

} // namespace zelk
