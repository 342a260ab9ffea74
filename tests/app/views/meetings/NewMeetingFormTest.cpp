// The new-meeting form driven by keys and clicks: the brief button follows the title and the
// assistant's readiness, Return starts with the title as typed, and the language segments
// report their codes, show the bound one and offer only the languages a model transcribes.
#include "TestSupport.h"

#include "design/Controls.h"
#include "views/meetings/NewMeetingForm.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

struct Calls
{
    QStringList briefs;
    QStringList starts;
};

std::unique_ptr<NewMeetingForm> form(Calls &calls, const QString &language = {}, bool canBrief = true)
{
    return std::make_unique<NewMeetingForm>(
        language, canBrief, [&calls](const QString &title) { calls.briefs << title; },
        [&calls](const QString &title) { calls.starts << title; });
}

// Speech model folders of the languages named, the only ones the form finds while it lives.
class SpeechModels
{
public:
    explicit SpeechModels(const QStringList &languages) : m_before(qgetenv("XDG_DATA_DIRS"))
    {
        for (const QString &language : languages)
            m_data.mkdir(u"pocketsphinx/model/"_s + language);
        qputenv("XDG_DATA_DIRS", m_data.path().toUtf8());
    }
    ~SpeechModels() { qputenv("XDG_DATA_DIRS", m_before); }

private:
    TempFolder m_data;
    QByteArray m_before;
};

QList<bool> selected(const NewMeetingForm &form)
{
    QList<bool> result;
    for (const SurfaceButton *segment : form.segments())
        result << segment->isSelected();
    return result;
}

TEST(NewMeetingForm, TheBriefNeedsATitleAndAReadyAssistant)
{
    Calls calls;
    auto ready = form(calls);
    EXPECT_FALSE(ready->briefButton()->isEnabled());
    QTest::keyClicks(ready->titleField()->lineEdit(), u"B"_s);
    EXPECT_TRUE(ready->briefButton()->isEnabled());
    QTest::mouseClick(ready->briefButton(), Qt::LeftButton);
    EXPECT_EQ(calls.briefs, QStringList{u"B"_s});
    EXPECT_TRUE(calls.starts.isEmpty());

    // Spaces are a title.
    ready->titleField()->setText(u"  "_s);
    EXPECT_TRUE(ready->briefButton()->isEnabled());

    auto busy = form(calls, {}, false);
    QTest::keyClicks(busy->titleField()->lineEdit(), u"Budget"_s);
    EXPECT_FALSE(busy->briefButton()->isEnabled());
}

TEST(NewMeetingForm, ReturnStartsWithTheTitleAsTypedEvenEmpty)
{
    Calls calls;
    auto shown = form(calls);
    QTest::keyClick(shown->titleField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(calls.starts, QStringList{QString()});
    QTest::keyClicks(shown->titleField()->lineEdit(), u" Standup"_s);
    QTest::mouseClick(shown->startButton(), Qt::LeftButton);
    EXPECT_EQ(calls.starts, (QStringList{QString(), u" Standup"_s}));
    EXPECT_TRUE(shown->startButton()->isEnabled());
}

TEST(NewMeetingForm, SegmentsReportTheirCodesAndShowTheBoundOne)
{
    const SpeechModels models({u"en-us"_s, u"pt-br"_s, u"es-es"_s});
    Calls calls;
    auto shown = form(calls, u"pt-BR"_s);
    EXPECT_EQ(selected(*shown), (QList<bool>{false, true, false, false}));
    QSignalSpy chosen(shown.get(), &NewMeetingForm::languageChosen);
    QTest::mouseClick(shown->segments().at(2), Qt::LeftButton);
    EXPECT_EQ(shown->language(), u"en-US"_s);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), u"en-US"_s);
    EXPECT_EQ(selected(*shown), (QList<bool>{false, false, true, false}));
    QTest::mouseClick(shown->segments().at(0), Qt::LeftButton);
    EXPECT_EQ(shown->language(), QString());
    EXPECT_EQ(selected(*shown), (QList<bool>{true, false, false, false}));

    auto unknown = form(calls, u"de-DE"_s);
    EXPECT_EQ(selected(*unknown), (QList<bool>{false, false, false, false}));
}

// Only languages this computer transcribes can be picked: with only the en-us model installed,
// English is offered (for any region of English), Portuguese and Spanish are not.
TEST(NewMeetingForm, OnlyLanguagesWithASpeechModelCanBePicked)
{
    const SpeechModels models({u"en-us"_s});
    Calls calls;
    auto shown = form(calls, u"en-US"_s);
    QList<bool> enabled;
    for (const SurfaceButton *segment : shown->segments())
        enabled << segment->isEnabled();
    EXPECT_EQ(enabled.mid(1), (QList<bool>{false, true, false}));
    QSignalSpy chosen(shown.get(), &NewMeetingForm::languageChosen);
    QTest::mouseClick(shown->segments().at(1), Qt::LeftButton);
    QTest::mouseClick(shown->segments().at(3), Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(shown->language(), u"en-US"_s);
}

} // namespace
} // namespace zelk::test
