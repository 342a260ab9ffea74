// The mail screen (route "mail"): the welcome while there is no account, else the list (380
// wide) beside the reader, each in a bordered pane card on the surface. It hosts the account
// sheet while the mail model is adding an account and the composer while it holds a draft,
// and reloads the mail lists each time it is shown. Which page shows follows the model's
// accounts. Main thread only.
#pragma once

#include "views/mail/MailAccountSheet.h"
#include "views/mail/MailComposer.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace zelk {

class AppModel;
class Label;
class MailList;
class MailModel;
class MailReader;
class PaneCard;
class PrimaryButton;

// The first-run page: the mail icon, "Your email, inside Zelk", what Zelk does with the mail,
// and "Connect an account", which opens the account sheet.
class MailWelcome : public QWidget
{
    Q_OBJECT

public:
    explicit MailWelcome(AppModel *model, QWidget *parent = nullptr);
    Label *titleLabel() const { return m_title; }
    Label *lineLabel() const { return m_line; }
    PrimaryButton *connectButton() const { return m_connect; }

private:
    Label *m_title;
    Label *m_line;
    PrimaryButton *m_connect;
};

class MailView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listWidth = 380;

    explicit MailView(AppModel *model, QWidget *parent = nullptr);
    // The mail route's screen, and the mail model's supervisor while a main window lives.
    static void registerRoute();

    bool showsWelcome() const;
    MailWelcome *welcome() const { return m_welcome; }
    QWidget *working() const { return m_working; }
    MailList *list() const { return m_list; }
    PaneCard *listPane() const { return m_listPane; }
    PaneCard *readerPane() const { return m_readerPane; }
    // The right pane's reader of the open mail.
    MailReader *reader() const { return m_reader; }
    MailAccountSheet *accountSheet() const { return m_accountSheet; }
    MailComposer *composer() const { return m_composer; }

    // Whether the reader may load remote images; off each time the screen is built.
    bool showsImages() const;
    void setShowsImages(bool shows);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void followSheets();

    AppModel *m_model;
    MailModel *m_mail;
    QStackedWidget *m_pages;
    MailWelcome *m_welcome;
    QWidget *m_working;
    PaneCard *m_listPane;
    MailList *m_list;
    PaneCard *m_readerPane;
    MailReader *m_reader;
    QPointer<MailAccountSheet> m_accountSheet;
    QPointer<MailComposer> m_composer;
};

} // namespace zelk
