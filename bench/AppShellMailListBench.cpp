// The mail list over 50,000 stored mails: ten search keys typed 50 ms apart into the list's
// field, then the results scrolled until 1,000 rows are loaded (a page of 50 each time the
// paging row comes into view). Printed beside the same script on an empty list, one run each:
// the longest main-thread stall (the longest gap between 1 ms timer ticks over the whole
// script), the last key's time until its rows are shown, and the scroll's time.
//   build/bench/bench_AppShellMailListBench
#include "design/Controls.h"
#include "mail/MIME.h"
#include "mail/OutgoingMail.h"
#include "mailstore/MailStore.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "views/mail/MailList.h"
#include "views/mail/MailRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace zelk;

namespace {

constexpr int mailCount = 50000;
const QString typed = QStringLiteral("weekly rep");

// The longest gap between 1 ms ticks of the main thread's event loop, in ms.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_since.start();
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
            m_since.restart();
        });
        m_tick.start(1);
    }
    double longest() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    double m_longest = 0;
};

// Runs the event loop until `done` holds.
void until(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void seed(const QString &directory, int count)
{
    MailStore store(directory);
    const MailServer closed{QStringLiteral("127.0.0.1"), 1, MailSecurity::tls};
    const MailAccount account = MailAccount::make(QStringLiteral("ACCOUNT"), QStringLiteral("Me"), QStringLiteral("me@example.org"),
                                                  std::nullopt, std::nullopt, closed, closed, false);
    store.save(account);
    store.saveFolders({IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("Inbox"), MailFolderRole::inbox}}, account.id);
    const QStringList words{QStringLiteral("invoice"), QStringLiteral("meeting"), QStringLiteral("contract"),
                            QStringLiteral("travel"),  QStringLiteral("budget"),  QStringLiteral("agenda")};
    QList<ParsedMail> samples;
    for (int i = 0; i < 60; ++i) {
        OutgoingMail mail(MailAddress{QStringLiteral("Sender %1").arg(i), QStringLiteral("sender%1@example.org").arg(i)},
                          {account.sender()}, {}, {}, QStringLiteral("%1 and %2, number %3").arg(words[i % 6], words[(i / 6) % 6]).arg(i),
                          QStringLiteral("Hello,\n\nthe weekly report on %1 is below, with the %2 figures.\n\n")
                              .arg(words[(i + 2) % 6], words[(i + 4) % 6])
                              .repeated(4));
        samples << MIME::parse(mail.rfc822());
    }
    const QDateTime start = QDateTime::currentDateTime().addDays(-80);
    for (int first = 0; first < count; first += 500) {
        QList<MailRecord> batch;
        for (int i = first; i < std::min(count, first + 500); ++i) {
            MailRecord record{quint32(i + 1), i % 3 == 0, i % 97 == 0, samples[i % samples.size()]};
            record.mail.messageID = QStringLiteral("m%1@example.org").arg(i);
            record.mail.date = start.addSecs(qint64(i) * 120);
            batch << record;
        }
        store.insert(batch, account.id, QStringLiteral("INBOX"));
    }
}

struct Outcome
{
    double stall = 0;
    double lastKey = 0;
    double scroll = 0;
    int rows = 0;
};

int messageRows(MailList &list)
{
    int rows = 0;
    for (const MailListItem &item : list.rows()->items())
        rows += item.kind == MailListItem::Kind::message;
    return rows;
}

Outcome script(const QString &directory)
{
    MailModelOptions options;
    options.directory = directory;
    options.password = [](const QString &) { return std::optional<QString>(); };
    auto *mail = new MailModel(options);
    AppModel model;
    model.setMail(mail);
    until([&] { return mail->hasStore() && !mail->accounts().isEmpty(); });
    MailList list(&model);
    list.resize(380, 760);
    list.show();
    until([&] { return QTest::qWaitForWindowExposed(&list); });
    until([&] { return mail->reloadTurn() > 0 && !mail->accounts().isEmpty(); });
    list.refresh();

    Outcome outcome;
    StallMeter meter;
    // Ten keys, 50 ms apart; the last key's rows are shown once its reload is applied and the
    // list has drawn from it (the turn after).
    QLineEdit *field = list.searchField()->lineEdit();
    QElapsedTimer lastKey;
    int turn = -1;
    bool typing = true;
    bool shown = false;
    double shownAt = 0;
    QObject context;
    QObject::connect(mail, &MailModel::reloaded, &context, [&] {
        if (typing || mail->reloadTurn() != turn)
            return;
        QTimer::singleShot(0, &context, [&] {
            shownAt = lastKey.nsecsElapsed() / 1e6;
            shown = true;
        });
    });
    for (int i = 0; i < typed.size(); ++i) {
        QElapsedTimer gap;
        gap.start();
        if (i == typed.size() - 1) {
            typing = false;
            lastKey.start();
        }
        QTest::keyClicks(field, QString(typed[i]));
        turn = mail->reloadTurn();
        if (i < typed.size() - 1)
            until([&] { return gap.elapsed() >= 50; });
    }
    until([&] { return shown; });
    outcome.lastKey = shownAt;

    // Scroll until 1,000 rows are loaded, or the end.
    QElapsedTimer scroll;
    scroll.start();
    int reloads = 0;
    QObject::connect(mail, &MailModel::reloaded, &context, [&] { ++reloads; });
    while (messageRows(list) < 1000 && list.canLoadMore()) {
        const int before = messageRows(list);
        const int applied = reloads;
        list.listView()->scrollToBottom();
        // More rows, or a reload after which there is nothing more.
        until([&] { return messageRows(list) > before || (reloads > applied && !mail->hasMore()); });
    }
    outcome.scroll = scroll.nsecsElapsed() / 1e6;
    outcome.rows = messageRows(list);
    outcome.stall = meter.longest();
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir full;
    QTemporaryDir empty;
    QElapsedTimer seeding;
    seeding.start();
    seed(full.path(), mailCount);
    seed(empty.path(), 0);
    std::printf("seeded %d mails in %.1f s\n", mailCount, seeding.nsecsElapsed() / 1e9);
    std::fflush(stdout);

    const Outcome stored = script(full.path());
    const Outcome none = script(empty.path());
    std::printf("typing \"%s\" 50 ms apart, then scrolling to 1,000 rows (one run each):\n", qPrintable(typed));
    std::printf("  50,000 mails: longest main-thread stall %.1f ms, last key to rows %.1f ms, scroll to %d rows %.1f ms\n",
                stored.stall, stored.lastKey, stored.rows, stored.scroll);
    std::printf("  empty list:   longest main-thread stall %.1f ms, last key to rows %.1f ms\n", none.stall, none.lastKey);
    std::printf("  ratios: stall %.2f, last key %.2f; goal: no stall over 50 ms (%s)\n", stored.stall / std::max(0.001, none.stall),
                stored.lastKey / std::max(0.001, none.lastKey), stored.stall <= 50 ? "met" : "missed");
    return 0;
}
