// What the mail sheets' tests share: the mail model's fixture (a support folder of the test's
// own, models over a real Dovecot), an application model owning the mail model, a window the
// sheets open over, and real clicks and typing.
#pragma once

#include "MailFixture.h"

#include "design/Controls.h"
#include "model/AppModel.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QTcpServer>
#include <QTest>

namespace zelk::test {

class MailSheetsTest : public MailModelTest
{
protected:
    void TearDown() override
    {
        window.reset();
        app.reset();
        MailModelTest::TearDown();
    }
    // The model made by `make`, handed to an application model; the window shown.
    MailModel &adopt()
    {
        mail = model.release();
        app = std::make_unique<AppModel>();
        app->setMail(mail);
        window = std::make_unique<QMainWindow>();
        window->resize(900, 700);
        window->show();
        return *mail;
    }
    static void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    static void type(ZelkField *field, const QString &text)
    {
        field->lineEdit()->clear();
        // Key by key where the test keyboard has the keys; else as an input method commits it.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
        if (ascii)
            QTest::keyClicks(field->lineEdit(), text);
        else
            field->lineEdit()->insert(text);
    }
    std::optional<QString> connectNow(const MailAccount &account, const QString &password)
    {
        bool finished = false;
        std::optional<QString> outcome;
        mail->connect(account, password, [&](const std::optional<QString> &error) {
            outcome = error;
            finished = true;
        });
        EXPECT_TRUE(waitFor([&] { return finished; }, 60000));
        return outcome;
    }

    MailModel *mail = nullptr;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<QMainWindow> window;
};

// A port that was free a moment ago: nothing listens there.
inline int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace zelk::test
