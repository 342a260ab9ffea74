// Sources intake: PDFs and text files made notes of the Sources place, exported ChatGPT and
// Claude conversations imported, and the prompts that turn either into linked knowledge notes.
#include "model/AppModel.h"

#include "design/Catalog.h"
#include "design/FileChooser.h"
#include "model/Background.h"
#include "model/DocumentText.h"
#include "services/ConversationImport.h"
#include "services/GitSync.h"
#include "support/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <variant>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Calling an empty std::function throws std::bad_function_call, so callers that pass no completion
// are caught here instead of at every exit.
void finish(const std::function<void()> &done)
{
    if (done)
        done();
}

// A name from outside that becomes a note's name, and so a line of the assistant's prompt: its
// control characters and line and paragraph separators become spaces.
QString outsideName(const QString &name)
{
    QString cleaned = name;
    // Replacement is one for one, so the length never changes: a name holding a carriage return
    // and a line feed between A and B comes out as A, two spaces, B.
    for (QChar &c : cleaned) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            c = u' ';
    }
    return cleaned;
}

QString noText(const QString &name)
{
    return Catalog::fill(Catalog::tr("“%@” has no text to read, not even in its images."), {name});
}

// What became of one file: added, or the message to show (none: skipped without one).
struct Intake
{
    bool added = false;
    std::optional<QString> message;
};

// Runs on the background worker with nothing but values, and hands failures of the write and the
// copy back as messages, since the model may be touched only in the callback that follows.
Intake take(const Vault &vault, const QString &path, const QString &name, const QString &folder)
{
    // The suffix alone decides, in any case: "Report.PDF" goes to the PDF reader, and a file
    // without that suffix is read as plain text.
    const bool isPDF = QFileInfo(path).suffix().toLower() == "pdf"_L1;
    const std::optional<QString> text = isPDF ? DocumentText::read(path) : TextFile::tryRead(path);
    // An unreadable file and one holding only whitespace get the same message, and no note is
    // created for either.
    if (!text || text->trimmed().isEmpty())
        return {false, noText(name)};
    QString noteID;
    try {
        noteID = vault.createNote(name, *text, {}, folder, {}, isPDF ? QStringList{u".pdf"_s} : QStringList{});
    } catch (const std::exception &error) {
        return {false, Background::describe(error)};
    }
    if (isPDF) {
        try {
            // The PDF is kept beside its note under the same name: chopping two characters relies
            // on the note's path ending in "md", so "Plan.md" becomes "Plan.pdf".
            QString copy = vault.resolve(noteID);
            copy.chop(2);
            copy += "pdf"_L1;
            QFile source(path);
            // QFile::copy never overwrites, so a file already at that path makes this fail and its
            // error text becomes the message.
            if (!source.copy(copy))
                throw FileError(copy, source.errorString());
        } catch (const std::exception &error) {
            return {false, Background::describe(error)};
        }
    }
    return {true, std::nullopt};
}

// Progress of one intake, shared by the successive steps: each pending callback holds the pointer,
// which keeps the run alive until the last step lets go.
struct SourceRun
{
    QList<QUrl> urls;
    QString folder;
    // Index of the next URL to take; it equals the list's size once every file has had its turn.
    int next = 0;
    int added = 0;
    std::function<void()> done;
};

// Takes one file, then calls itself from the result's callback, so files are handled strictly in
// turn. With three URLs of which the second has no text, the fourth call finds next at 3 and added
// at 2, and the toast counts 2.
void step(AppModel &model, std::shared_ptr<SourceRun> run)
{
    if (run->next == run->urls.size()) {
        model.setReadingSources(false);
        if (run->added > 0)
            model.setToast(Toast(Catalog::tr("Added %n sources", nullptr, int(run->added))));
        finish(run->done);
        return;
    }
    // The index moves on before anything can fail, so no file is tried twice and the run is sure
    // to end.
    const QUrl url = run->urls.at(run->next++);
    // The vault can be closed between two files. The remaining URLs are then passed over until the
    // end branch above clears the reading flag and calls the completion.
    if (!model.vault()) {
        step(model, run);
        return;
    }
    const QString path = url.toLocalFile();
    // Only the last suffix is dropped: "notes.v2.pdf" gives "notes.v2".
    const QString name = outsideName(QFileInfo(path).completeBaseName());
    Background::run(&model, nullptr, [vault = *model.vault(), path, name, folder = run->folder] {
            return take(vault, path, name, folder);
        },
        [&model, run](const Intake &intake) {
            // A failed file shows its message but does not stop the run.
            if (intake.message)
                model.setErrorMessage(intake.message);
            if (intake.added) {
                ++run->added;
                // Reloading after each note shows it while later files are still being read; when
                // reloads overlap, the scan token lets only the latest one apply.
                model.reload(true);
            }
            step(model, run);
        });
}

using Imported = std::variant<ConversationImport::Counts, QString>;

// A set function supplies the paths in place of the dialog. An empty list ends either caller
// without further action.
QStringList openFiles(const std::function<QStringList()> &seam, const QString &caption, const QString &filter)
{
    if (seam)
        return seam();
    return FileChooser::openFiles(nullptr, caption, filter);
}

} // namespace

void AppModel::chooseSources()
{
    // One filter for every kind the intake reads, so a text file can be chosen beside a PDF.
    const QStringList files = openFiles(chooseSourceFiles, QString(),
                                        Catalog::tr("PDF, text and Markdown files") + u" (*.pdf *.txt *.text *.md *.markdown)"_s);
    if (files.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls.append(QUrl::fromLocalFile(file));
    addSources(urls);
}

void AppModel::addSources(const QList<QUrl> &urls, std::function<void()> done)
{
    // Looked up once and copied into the run, so a rescan midway cannot split the files between
    // two folders.
    const std::optional<QString> folder = m_snapshot.folder(Bucket::sources);
    if (!folder) {
        finish(done);
        return;
    }
    // Raised before the first step because that step may already be the last: an empty list goes
    // straight to the end branch, which lowers it again without a toast.
    setReadingSources(true);
    step(*this, std::make_shared<SourceRun>(SourceRun{urls, *folder, 0, 0, std::move(done)}));
}

void AppModel::askToImportConversations()
{
    const bool syncs = m_vault && GitSync(m_vault->root()).isRepository();
    QString message = Catalog::tr("They become notes in this vault, and old chats can hold private things. Your AI can "
                                  "read them when you allow it.");
    if (syncs)
        message += u' ' + Catalog::tr("This vault syncs, so they'll also go to your repository.");
    ModalRequest request;
    request.title = Catalog::tr("Import your AI conversations?");
    request.message = message;
    request.pose = Mascot::Pose::think;
    // Nothing is chosen or read until the question is confirmed.
    request.kind = ModalRequest::Confirm{u"Choose file"_s, [this] { chooseConversations(); }};
    setModal(request);
}

void AppModel::chooseConversations()
{
    const QStringList files =
        openFiles(chooseConversationFiles,
                  Catalog::tr("Choose the .zip from your ChatGPT or Claude export, or its conversations.json."),
                  Catalog::tr("ChatGPT or Claude export (*.zip *.json)"));
    if (!files.isEmpty())
        importConversations(files);
}

void AppModel::importConversations(const QStringList &files, std::function<void()> done)
{
    if (!m_vault) {
        finish(done);
        return;
    }
    // Falls back from the sources folder to the resources folder and then to "Inbox", so an import
    // always has a target, unlike addSources, which gives up without a sources folder.
    const QString base = m_snapshot.folder(Bucket::sources).value_or(m_snapshot.folder(Bucket::resources).value_or(u"Inbox"_s));
    const QString folder = base + "/Conversations"_L1;
    const QString you = Catalog::tr("You");
    // The return type is spelled out because the lambda returns either counts or an error text,
    // and the two need one common type.
    Background::run(this, nullptr, [vault = *m_vault, files, folder, you]() -> Imported {
            try {
                // Every file is read before the first note is written, so an exception while
                // reading the second of two files leaves the vault as it was.
                QList<ImportedConversation> conversations;
                for (const QString &file : files)
                    conversations += ConversationImport::read(file);
                for (ImportedConversation &conversation : conversations)
                    conversation.title = outsideName(conversation.title);
                return ConversationImport::importConversations(vault, conversations, folder, you);
            } catch (const std::exception &error) {
                return Background::describe(error);
            }
        },
        [this, done = std::move(done)](const Imported &result) {
            if (const QString *failure = std::get_if<QString>(&result)) {
                setErrorMessage(*failure);
            } else {
                const auto &counts = std::get<ConversationImport::Counts>(result);
                setToast(Toast(Catalog::fill(Catalog::tr("%lld added, %lld already here"),
                                             {QString::number(counts.added), QString::number(counts.skipped)})));
                // The reload runs even when every conversation was skipped.
                reload(true);
            }
            finish(done);
        });
}

QString AppModel::processingPrompt(const Note &note, const VaultSnapshot &snapshot)
{
    // The values follow the placeholders in order: note to read, target folder, link name. Without
    // a resources folder the second is empty.
    return Catalog::fill(Catalog::tr("Read the note at “%@” with read_note. Call create_note once for each idea worth "
                                     "keeping, in the folder “%@”. Every note's body must include the link [[%@]]. "
                                     "Don't ask me anything: make the calls now, then say in one line what you left out."),
                         {note.id, snapshot.folder(Bucket::resources).value_or(QString()), note.fileName()});
}

QString AppModel::conversationPrompt(const QString &path, const QString &name, const QString &folder)
{
    // The fill order is path, folder, name, which differs from the parameter order; swapping the
    // last two would put the folder into the link.
    return Catalog::fill(Catalog::tr("Read the old AI conversation at “%@” with read_note. Call create_note only for "
                                     "lasting knowledge: decisions, facts about my work and how I like to do things. "
                                     "Use the folder “%@”, and every note's body must include the link [[%@]]. Skip "
                                     "small talk, one-off questions, and passwords or other secrets. If nothing is "
                                     "worth keeping, create nothing. Don't ask me anything."),
                         {path, folder, name});
}

void AppModel::process(const Note &source)
{
    runAIJob(source.id, processingPrompt(source, m_snapshot), false);
}

void AppModel::processConversation(const Note &conversation)
{
    // The note's id serves as the path to read and its file name as the link target.
    runAIJob(conversation.id,
             conversationPrompt(conversation.id, conversation.fileName(), m_snapshot.folder(Bucket::resources).value_or(QString())),
             true);
}

} // namespace zelk
