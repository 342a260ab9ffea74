// The mail screen's right-hand pane: the open mail of the mail model with its action bar, its
// header (subject, sender, recipients, date, the one-time code to copy, the attachments, the
// images switch), its body, and the inline reply pane while the user answers this mail. Owns
// no mail state: it follows the model's open mail and reply, and is rebuilt for each mail.
// Mail text is shown as plain text. Main thread only.
#pragma once

#include "mailstore/MailRecords.h"

#include <QList>
#include <array>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace zelk {

class AppModel;
class Label;
class MailHtmlView;
class MailModel;
class MailReplyPane;

class MailReader : public QWidget
{
    Q_OBJECT

public:
    explicit MailReader(AppModel *app, QWidget *parent = nullptr);
    ~MailReader() override;

    // Whether HTML mail loads its https images; once on, it stays on for every mail shown after.
    bool showsImages() const { return m_showsImages; }
    void setShowsImages(bool shows);

    // The mail shown, nothing for the empty state.
    std::optional<qint64> shownID() const { return m_shownID; }
    Label *emptyLabel() const { return m_empty; }
    // The action bar's buttons by their label ("Reply", "Archive", "Write with AI", ...); null
    // when absent.
    QAbstractButton *action(const QString &label) const;
    QAbstractButton *codeButton() const { return m_code; }
    QAbstractButton *loadImagesButton() const { return m_loadImages; }
    QList<QAbstractButton *> attachmentButtons() const { return m_attachments; }
    Label *subjectLabel() const { return m_subject; }
    Label *toLabel() const { return m_to; }
    Label *dateLabel() const { return m_date; }
    Label *bodyLabel() const { return m_body; }
    MailHtmlView *htmlView() const { return m_html; }
    MailReplyPane *replyPane() const { return m_reply; }

    // The card's bottom corners laid over an HTML body that reaches them; hidden otherwise.
    bool roundsCorners() const;

Q_SIGNALS:
    void showsImagesChanged(bool shows);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Corner;

    void placeCorners();
    void placeActions();
    static constexpr int actionsHeight = 56;
    void follow();
    void build(const MailDetail &detail);
    void buildActions(const MailDetail &detail);
    void buildHeader(const MailDetail &detail);
    void buildBody(const MailDetail &detail);
    void followReply();
    // Starts the reply (to all when `all`) and hands it the keyboard.
    void startReply(bool all);
    void copyCode(const QString &code);

    AppModel *m_app;
    MailModel *m_mail;
    bool m_showsImages = false;
    std::optional<qint64> m_shownID;
    std::optional<MailDetail> m_shown;

    QVBoxLayout *m_layout;
    Label *m_empty;
    QWidget *m_content = nullptr;
    QWidget *m_actions = nullptr;
    QPointer<QWidget> m_tools;
    QPointer<QWidget> m_labelled;
    QWidget *m_header = nullptr;
    QWidget *m_bodyArea = nullptr;
    QWidget *m_replyHolder = nullptr;
    QList<QAbstractButton *> m_actionButtons;
    QAbstractButton *m_code = nullptr;
    QAbstractButton *m_loadImages = nullptr;
    QList<QAbstractButton *> m_attachments;
    Label *m_subject = nullptr;
    Label *m_to = nullptr;
    Label *m_date = nullptr;
    Label *m_body = nullptr;
    MailHtmlView *m_html = nullptr;
    MailReplyPane *m_reply = nullptr;
    std::array<Corner *, 2> m_corners{};
};

} // namespace zelk
