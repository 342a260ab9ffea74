// The compose sheet: To, Cc, Bcc, subject and body of one draft, files attached in the sheet,
// and Discard, Attach, Save draft and Send, all handed to the mail model. Files are read on a
// worker. While the draft is being sent only Send waits; the rest stays usable and the sheet
// may close, the send going on in the model. A save under way holds the sheet until its
// outcome comes back. Closing the window over typed text keeps it as a draft. Main thread only.
#pragma once

#include "mail/OutgoingMail.h"
#include "mailstore/MailDraft.h"
#include "views/mail/MailSheet.h"

#include <QStringList>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class QPlainTextEdit;

namespace zelk {

class AppModel;
class Label;
class MailModel;
class PrimaryButton;
class SecondaryButton;
class SelectMenu;
class ZelkField;

class MailComposer : public MailSheet
{
    Q_OBJECT

public:
    MailComposer(AppModel *model, const MailDraft &draft, QWidget *parent = nullptr);
    ~MailComposer() override;

    // Opens a composer over `window` for the model's draft being composed; closing it ends that.
    static MailComposer *present(AppModel *model, QWidget *window);

    const MailDraft &draft() const { return m_draft; }
    const QList<OutgoingAttachment> &files() const { return m_files; }
    // The draft is being sent, from this sheet or an earlier one.
    bool isSending() const;
    // Files chosen whose bytes are still being read.
    bool isAttaching() const { return !m_reads.empty(); }
    const std::optional<QString> &problem() const { return m_problem; }
    // Some piece of To is an address: a bare one with "@" or a name with one in angle brackets.
    bool canSend() const;

    void send();
    void saveDraft();
    void discard();
    void attach();
    // The window's close and Escape: typed text is saved as a draft first, with a notice.
    void reject() override;
    // Some text is typed that no stored draft holds.
    bool hasUnsavedText() const;

    // The files to attach; FileChooser::openFiles over the sheet unless replaced.
    std::function<QStringList(QWidget *parent)> chooseFiles;

    ZelkField *toField() const { return m_to; }
    ZelkField *ccField() const { return m_cc; }
    ZelkField *bccField() const { return m_bcc; }
    ZelkField *subjectField() const { return m_subject; }
    QPlainTextEdit *bodyEditor() const { return m_body; }
    SelectMenu *accountChooser() const { return m_accounts; }
    Label *banner() const { return m_banner; }
    Label *attachmentLine() const { return m_attachments; }
    Label *problemLabel() const { return m_problemLabel; }
    SecondaryButton *discardButton() const { return m_discard; }
    SecondaryButton *attachButton() const { return m_attach; }
    SecondaryButton *saveButton() const { return m_save; }
    PrimaryButton *sendButton() const { return m_send; }

Q_SIGNALS:
    // The read of an Attach's files ended (its readable files were appended).
    void attached();

private:
    struct Read;

    void refresh();
    void finishRead();
    void setSaving(bool saving);
    void sendEnded(const QString &draftID, bool sent, const QString &error);

    AppModel *m_model;
    MailModel *m_mail;
    MailDraft m_draft;
    MailDraft m_presented;
    QList<OutgoingAttachment> m_files;
    bool m_saving = false;
    bool m_closing = false; // the save under way was asked for by closing the window
    bool m_leaving = false; // closing without keeping anything
    std::optional<QString> m_problem;
    std::list<std::shared_ptr<Read>> m_reads;

    Label *m_banner = nullptr;
    SelectMenu *m_accounts = nullptr;
    ZelkField *m_to = nullptr;
    ZelkField *m_cc = nullptr;
    ZelkField *m_bcc = nullptr;
    ZelkField *m_subject = nullptr;
    QPlainTextEdit *m_body = nullptr;
    QWidget *m_bodyFrame = nullptr;
    Label *m_attachments = nullptr;
    Label *m_problemLabel = nullptr;
    SecondaryButton *m_discard = nullptr;
    SecondaryButton *m_attach = nullptr;
    SecondaryButton *m_save = nullptr;
    PrimaryButton *m_send = nullptr;
};

} // namespace zelk
