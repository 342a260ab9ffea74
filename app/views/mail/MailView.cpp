/*
 * Builds the mail screen as two stacked pages and keeps it in step with the mail model. Control
 * runs one way: buttons and other code change the model, its signals call follow() for the page
 * and followSheets() for the dialogs, and those read the model's state afresh. Dialogs are opened
 * only while the view is visible, so showEvent() runs followSheets() again to catch what changed
 * while it was hidden.
 */
#include "views/mail/MailView.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "views/mail/MailAccountSheet.h"
#include "views/mail/MailComposer.h"
#include "views/mail/MailList.h"
#include "views/mail/MailReader.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/MainView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

// --- MailWelcome ---

MailWelcome::MailWelcome(AppModel *model, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"MailWelcome"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new Icon(u"mail"_s, 32, Theme::ink3, this), 0, Qt::AlignHCenter);
    m_title = new Label(Catalog::tr("Your email, inside Zelk"), Theme::font(26, QFont::DemiBold), Theme::ink, this);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    m_line = new Label(Catalog::tr("Zelk talks straight to your provider from this Mac. Your mail never passes through a server of ours."),
                       Theme::font(13), Theme::ink2, this);
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setWordWrap(true);
    m_line->setMaximumWidth(400);
    // Centred by stretches: an aligned label would not wrap at the width it gets.
    auto *line = new QHBoxLayout;
    line->addStretch(1);
    // The weight of 100 gives the text nearly the whole row until its maximum of 400 stops it; the
    // two stretches then share what is left. In a row 600 wide the text gets 400 and each side
    // about 100.
    line->addWidget(m_line, 100);
    line->addStretch(1);
    column->addLayout(line);
    column->addSpacing(8);
    m_connect = new PrimaryButton(Catalog::tr("Connect an account"), false, this);
    MailModel *mail = model->mail();
    // Only sets the model's state; the sheet itself is opened by MailView::followSheets() when the
    // model signals the change.
    connect(m_connect, &QAbstractButton::clicked, mail, [mail] { mail->setAddingAccount(true); });
    column->addWidget(m_connect, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// --- MailView ---

void MailView::registerRoute()
{
    DetailRegistry::shared().add(Route::mail, {[](AppModel *model, const Route &) { return new MailView(model); }, {}, {}});
    // The supervisor pushes queued changes and reloads every 15 s while a main window lives,
    // through every rebuild of its view.
    MainView::addLoop([](AppModel *model, QObject *owner) { model->mail()->runWhile(owner); });
}

MailView::MailView(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model), m_mail(model->mail())
{
    setObjectName(u"MailView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    m_welcome = new MailWelcome(model, m_pages);
    m_pages->addWidget(m_welcome);

    m_working = new QWidget(m_pages);
    auto *row = new QHBoxLayout(m_working);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    m_listPane = new PaneCard(true, m_working);
    m_listPane->setFixedWidth(listWidth);
    auto *listLayout = new QVBoxLayout(m_listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new MailList(model, m_listPane);
    listLayout->addWidget(m_list);
    row->addWidget(m_listPane);
    m_readerPane = new PaneCard(true, m_working);
    m_readerPane->setMinimumWidth(0);
    // With the Ignored policy the reader's size hint has no say in the width, so a wide mail
    // cannot push the pane out. It takes what the list leaves: on a page 1000 wide, 1000 - 24 for
    // margins - 12 for spacing - 380 = 584.
    m_readerPane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto *readerLayout = new QVBoxLayout(m_readerPane);
    readerLayout->setContentsMargins(0, 0, 0, 0);
    m_reader = new MailReader(model, m_readerPane);
    readerLayout->addWidget(m_reader);
    row->addWidget(m_readerPane, 1);
    m_pages->addWidget(m_working);

    connect(m_mail, &MailModel::accountsChanged, this, &MailView::follow);
    connect(m_mail, &MailModel::isAddingAccountChanged, this, &MailView::followSheets);
    connect(m_mail, &MailModel::composingChanged, this, &MailView::followSheets);
    // The signals report later changes only, so the first page is picked here. The sheets wait for
    // showEvent(), as followSheets() does nothing before the view is visible.
    follow();
}

bool MailView::showsImages() const
{
    return m_reader->showsImages();
}

void MailView::setShowsImages(bool shows)
{
    m_reader->setShowsImages(shows);
}

bool MailView::showsWelcome() const
{
    return m_pages->currentWidget() == m_welcome;
}

void MailView::follow()
{
    // The cast gives both branches of the conditional one type. The repaint after it is needed
    // because paintEvent() fills the background for one page and not for the other.
    m_pages->setCurrentWidget(m_mail->accounts().isEmpty() ? static_cast<QWidget *>(m_welcome) : m_working);
    update();
}

void MailView::followSheets()
{
    if (!isVisible())
        return;
    QWidget *host = window();
    // The QPointer turns null when the sheet is destroyed, so a sheet that still exists is not
    // opened twice.
    if (m_mail->isAddingAccount() && !m_accountSheet)
        m_accountSheet = MailAccountSheet::present(m_mail, host);
    const std::optional<MailDraft> &draft = m_mail->composing();
    // Without a draft in the model an open composer is closed. One that has already ended but is
    // not yet deleted is left alone.
    if (!draft) {
        if (m_composer && !m_composer->isClosed())
            m_composer->close();
        return;
    }
    // The same id means this draft already has its composer, so showing the screen again does not
    // open a second one.
    if (m_composer && m_composer->draft().id == draft->id)
        return;
    if (m_composer) {
        // Another draft: its sheet replaces this one, which must not clear the new draft.
        QObject::disconnect(m_composer, &QDialog::finished, m_mail, nullptr);
        m_composer->close();
    }
    m_composer = MailComposer::present(m_model, host);
}

void MailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_mail->reload();
    followSheets();
}

void MailView::paintEvent(QPaintEvent *)
{
    // Behind the welcome nothing is filled, so whatever lies under this widget stays visible.
    if (showsWelcome())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().color());
}

} // namespace zelk
