/*
 * Edits a working copy of one draft, m_draft, which the fields, the body and the account chooser
 * write into as they change. Sending, saving and reading files all finish later: a send through
 * the model's sendEnded signal, a save through its callback, a read through its watcher. Whatever
 * leaves the sheet open ends in refresh(), which works out the buttons, the file names and the
 * problem line anew from the state. A path that closes the sheet deliberately sets m_leaving
 * first, so that reject() does not save the draft once more.
 */
#include "views/mail/MailComposer.h"

#include "design/Catalog.h"
#include "design/FileChooser.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/PageElements.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "support/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace zelk {

namespace {

// The body editor's frame: the field colour in a radius-7 rectangle with a hairline.
class EditorFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintFieldShape(painter, rect(), 7);
    }
};

// The readable files of a choice, in its order, each whole; an unreadable one is skipped.
QList<OutgoingAttachment> readFiles(const QStringList &paths)
{
    // Runs on a worker thread, so it touches nothing but its argument and its own locals.
    QList<OutgoingAttachment> files;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray data = file.readAll();
        // readAll() has no failure result of its own: after an error it may return only part of
        // the file, so the error state decides.
        if (file.error() != QFileDevice::NoError)
            continue;
        files.append({QFileInfo(path).fileName(), QStringLiteral("application/octet-stream"), std::move(data)});
    }
    return files;
}

} // namespace

// One Attach's files while they are read; appended in the order of the Attach presses.
struct MailComposer::Read
{
    QFutureWatcher<QList<OutgoingAttachment>> watcher;
    // Set when the watcher reports the end; a later read may be done while an earlier one still
    // runs, and then waits in m_reads.
    bool done = false;
};

MailComposer::MailComposer(AppModel *model, const MailDraft &draft, QWidget *parent)
    : MailSheet(parent), m_model(model), m_mail(model->mail()), m_draft(draft), m_presented(draft)
{
    chooseFiles = [](QWidget *over) { return FileChooser::openFiles(over, QString(), QString()); };
    setFixedSize(620, 560);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    m_banner = new Label(Catalog::tr("Written by the AI. Read it before you send it."), Theme::font(12),
                         Theme::accentText(), this);
    m_banner->setVisible(m_draft.byAI);
    column->addWidget(m_banner);

    // With fewer than two accounts there is nothing to choose, and m_accounts stays null.
    const QList<MailAccount> &accounts = m_mail->accounts();
    if (accounts.size() >= 2) {
        const std::optional<MailAccount> from = m_mail->account(m_draft.accountID);
        m_accounts = new SelectMenu(from ? from->address : QString(), 26, false, this);
        for (const MailAccount &account : accounts)
            m_accounts->entries()->addAction(DisplayText::menuLabel(account.address), this, [this, account] {
                m_draft.accountID = account.id;
                m_accounts->setTitle(account.address);
            });
        column->addWidget(m_accounts, 0, Qt::AlignLeft);
    }

    const ZColor fill = Theme::surface();
    // The change handler captures `member` by value because it outlives this call; the outer
    // lambda's references serve only during construction.
    const auto field = [&](const QString &prompt, QString MailDraft::*member) {
        auto *edit = new ZelkField(prompt, 28, fill, this);
        edit->setKeepsPrompt(true);
        // The text goes in before textChanged is connected: refresh() uses m_send and the labels,
        // which do not exist yet.
        edit->setText(m_draft.*member);
        QObject::connect(edit, &ZelkField::textChanged, this, [this, member](const QString &text) {
            m_draft.*member = text;
            refresh();
        });
        column->addWidget(edit);
        return edit;
    };
    m_to = field(Catalog::tr("To"), &MailDraft::to);
    m_cc = field(Catalog::tr("Cc"), &MailDraft::cc);
    m_bcc = field(Catalog::tr("Bcc"), &MailDraft::bcc);
    m_subject = field(Catalog::tr("Subject"), &MailDraft::subject);

    m_bodyFrame = new EditorFrame(this);
    auto *frame = new QVBoxLayout(m_bodyFrame);
    frame->setContentsMargins(1, 1, 1, 1);
    m_body = new QPlainTextEdit(m_bodyFrame);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setFont(Theme::font(13));
    m_body->document()->setDocumentMargin(6);
    m_body->viewport()->setAutoFillBackground(false);
    m_body->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_body->setPlainText(m_draft.body);
    QPalette colours = m_body->palette();
    colours.setColor(QPalette::Text, Theme::ink.color());
    m_body->setPalette(colours);
    // No refresh here: nothing that refresh() shows depends on the body.
    QObject::connect(m_body, &QPlainTextEdit::textChanged, this, [this] { m_draft.body = m_body->toPlainText(); });
    frame->addWidget(m_body);
    column->addWidget(m_bodyFrame, 1);

    m_attachments = new Label(QString(), Theme::font(12), Theme::ink2, this);
    m_attachments->setWordWrap(true);
    // The sheet has a fixed size, so a long list of names may take two lines at most and not
    // squeeze the body.
    m_attachments->setMaximumHeight(QFontMetrics(m_attachments->font()).lineSpacing() * 2);
    column->addWidget(m_attachments);
    m_problemLabel = new Label(QString(), Theme::font(12), Theme::amber, this);
    m_problemLabel->setWordWrap(true);
    column->addWidget(m_problemLabel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_discard = new SecondaryButton(Catalog::tr("Discard"), true, this);
    m_attach = new SecondaryButton(Catalog::tr("Attach"), true, this);
    m_save = new SecondaryButton(Catalog::tr("Save draft"), true, this);
    m_send = new PrimaryButton(Catalog::tr("Send"), false, this);
    buttons->addWidget(m_discard);
    buttons->addWidget(m_attach);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_send);
    column->addLayout(buttons);
    QObject::connect(m_discard, &QAbstractButton::clicked, this, &MailComposer::discard);
    QObject::connect(m_attach, &QAbstractButton::clicked, this, &MailComposer::attach);
    QObject::connect(m_save, &QAbstractButton::clicked, this, &MailComposer::saveDraft);
    QObject::connect(m_send, &QAbstractButton::clicked, this, &MailComposer::send);
    QObject::connect(m_mail, &MailModel::sendingChanged, this, &MailComposer::refresh);
    QObject::connect(m_mail, &MailModel::sendEnded, this, &MailComposer::sendEnded);
    refresh();
}

MailComposer::~MailComposer()
{
    // A read under way finishes on its worker; nothing comes back to this sheet.
    for (const std::shared_ptr<Read> &read : m_reads)
        read->watcher.disconnect();
}

MailComposer *MailComposer::present(AppModel *model, QWidget *window)
{
    MailModel *mail = model->mail();
    if (!mail->composing())
        return nullptr;
    auto *sheet = new MailComposer(model, *mail->composing(), window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes after accept and reject alike. The model is the context and the only capture,
    // so the handler needs nothing from the sheet.
    QObject::connect(sheet, &QDialog::finished, mail, [mail] { mail->setComposing(std::nullopt); });
    sheet->open();
    return sheet;
}

bool MailComposer::canSend() const
{
    // Only To counts: a draft with addresses in Cc or Bcc alone cannot be sent.
    return !MailAddress::list(m_draft.to).isEmpty();
}

bool MailComposer::isSending() const
{
    return m_mail->isSending(m_draft.id);
}

bool MailComposer::hasUnsavedText() const
{
    const auto texts = [](const MailDraft &d) { return QStringList{d.to, d.cc, d.bcc, d.subject, d.body}; };
    const QStringList typed = texts(m_draft);
    // White space alone is nothing worth keeping, whatever account is chosen. Otherwise a subject
    // "Hi" in a draft never stored counts as unsaved, while a stored draft opened and left
    // untouched does not.
    if (std::all_of(typed.begin(), typed.end(), [](const QString &text) { return Text::trimWhiteSpace(text).isEmpty(); }))
        return false;
    const bool stored = std::any_of(m_mail->drafts().begin(), m_mail->drafts().end(),
                                    [&](const MailDraft &each) { return each.id == m_draft.id; });
    // A reply moved into this window was never stored: its text is kept too.
    return !stored || typed != texts(m_presented) || m_draft.accountID != m_presented.accountID;
}

void MailComposer::send()
{
    // Checked here as well as in refresh(), since send() can be called without the button. Sending
    // during a read would leave out the files still being read.
    if (isBusy() || !canSend() || isAttaching() || isSending())
        return;
    m_problem.reset();
    QPointer<MailComposer> sheet(this);
    QPointer<AppModel> app(m_model);
    // The sheet may be closed before the answer comes, hence the guarded pointers. While it is
    // open, a failure is left to sendEnded(), which shows it in the sheet.
    m_mail->send(m_draft, m_files, [sheet, app](const std::optional<QString> &error) {
        if (!app)
            return;
        if (!error)
            app->setToast(Toast(Catalog::tr("Email sent")));
        else if (!sheet || sheet->isClosed())
            // Nothing shows the failure once the sheet has gone.
            app->setToast(Toast(*error));
    });
    refresh();
}

void MailComposer::sendEnded(const QString &draftID, bool sent, const QString &error)
{
    // The signal tells of any draft's send, so other drafts are passed over by id.
    if (draftID != m_draft.id || isClosed())
        return;
    if (sent) {
        m_leaving = true;
        accept();
        return;
    }
    m_problem = error;
    refresh();
}

void MailComposer::saveDraft()
{
    if (isBusy())
        return;
    // The files are no part of a draft: they stay behind.
    setSaving(true);
    m_problem.reset();
    QPointer<MailComposer> sheet(this);
    m_mail->save(m_draft, [sheet](const std::optional<QString> &error) {
        if (!sheet)
            return;
        sheet->setSaving(false);
        // Taken and cleared in one step: if a save started by closing the window fails, the sheet
        // stays open, and a later press of Save draft must not count as closing. Only a closing
        // save shows the toast.
        const bool closing = std::exchange(sheet->m_closing, false);
        if (!error) {
            if (closing)
                sheet->m_model->setToast(Toast(Catalog::tr("Draft saved")));
            sheet->m_leaving = true;
            sheet->accept();
            return;
        }
        sheet->m_problem = error;
        sheet->refresh();
    });
}

void MailComposer::discard()
{
    if (isBusy())
        return;
    // Calls the base reject directly, since the sheet's own would first look for text to save.
    m_mail->discard(m_draft);
    m_leaving = true;
    MailSheet::reject();
}

void MailComposer::reject()
{
    // The base class handles the close when the sheet is already leaving, is busy with a save, or
    // holds nothing new; otherwise the sheet stays until saveDraft() succeeds and accepts it.
    if (m_leaving || isBusy() || !hasUnsavedText()) {
        MailSheet::reject();
        return;
    }
    // Closing is no way to lose what was typed: it goes where Save draft puts it.
    m_closing = true;
    saveDraft();
}

void MailComposer::attach()
{
    if (isBusy() || !chooseFiles)
        return;
    const QStringList paths = chooseFiles(this);
    if (paths.isEmpty())
        return;
    auto read = std::make_shared<Read>();
    m_reads.push_back(read);
    // The handler's own reference keeps the watcher alive while its signal is still being
    // delivered, even though finishRead() drops the entry from the list.
    QObject::connect(&read->watcher, &QFutureWatcherBase::finished, this, [this, read] {
        read->done = true;
        finishRead();
    });
    // Started only after the connection is made, so that a quick read cannot finish unnoticed.
    read->watcher.setFuture(QtConcurrent::run(readFiles, paths));
    refresh();
}

void MailComposer::finishRead()
{
    // Takes finished reads from the front only. If A was attached before B and B ends first,
    // nothing is appended; when A ends, A's files and then B's are added, with attached() emitted
    // for each.
    while (!m_reads.empty() && m_reads.front()->done) {
        m_files.append(m_reads.front()->watcher.result());
        m_reads.pop_front();
        Q_EMIT attached();
    }
    refresh();
}

void MailComposer::setSaving(bool saving)
{
    m_saving = saving;
    setBusy(saving);
    refresh();
}

void MailComposer::refresh()
{
    const bool sending = isSending();
    m_send->setText(sending ? Catalog::tr("Sending…") : Catalog::tr("Send"));
    const bool enabled = canSend() && !sending && !isBusy() && !isAttaching();
    m_send->setEnabled(enabled);
    // Disabled normally means faded, but while sending the button keeps full opacity so that
    // "Sending…" stays readable.
    m_send->setDrawnOpacity(enabled || sending ? 1.0 : 0.5);
    m_send->updateGeometry();
    QStringList names;
    for (const OutgoingAttachment &file : m_files)
        names << file.name;
    m_attachments->setText(names.join(QStringLiteral(", ")));
    m_attachments->setVisible(!m_files.isEmpty());
    m_problemLabel->setText(m_problem.value_or(QString()));
    m_problemLabel->setVisible(m_problem.has_value());
}

} // namespace zelk
