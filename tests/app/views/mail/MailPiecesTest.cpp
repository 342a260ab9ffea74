// The mail list and reader pieces: avatar colours from the address alone, the stored tab, the
// "Needs you" count under an account filter, the Keep button's colours and pressed look read
// back from its pixels, and Ctrl+Return through the real shortcut map.
#include "TestSupport.h"

#include "design/Appearance.h"
#include "views/mail/MailPieces.h"

#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zelk::test {

namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the small mail widgets and rules on their own, with no model or store behind them. Pure
// rules such as colours, tab names and counts are called directly, while the avatar and the Keep
// button are painted into images whose pixels are read back. The shortcut test needs a real active
// window, since Qt matches shortcuts only there. The rows of the colour table run through one
// parameterised test.
struct AvatarCase
{
    const char *name;
    const char *address;
    quint32 colour;
};

// GoogleTest finds this by the argument's type; without it a failing row would be printed as raw
// bytes.
void PrintTo(const AvatarCase &row, std::ostream *out)
{
    *out << row.name;
}

class MailPiecesAvatar : public testing::TestWithParam<AvatarCase>
{
};

// Sets only the id and the account, which is enough for counting under a filter.
MailSummary waitingOn(const QString &accountID, qint64 id)
{
    MailSummary summary;
    summary.id = id;
    summary.accountID = accountID;
    return summary;
}

} // namespace

TEST_P(MailPiecesAvatar, ColourComesFromTheLowerCasedAddressBytes)
{
    const MailAddress sender{u"Any Name"_s, QString::fromUtf8(GetParam().address)};
    // QColor ignores the alpha bits of a QRgb, so the table can give plain RRGGBB values.
    EXPECT_EQ(MailAvatar::color(sender), QColor(QRgb(GetParam().colour)));
    // The name plays no part.
    EXPECT_EQ(MailAvatar::color({u"Someone Else"_s, sender.address}), MailAvatar::color(sender));
}

// Each pair that differs only in case must share a colour. The bytes C3 89 are a capital É and C3
// A9 the small one, so lower-casing has to go beyond ASCII. The names become test names and must
// stay unique.
INSTANTIATE_TEST_SUITE_P(
    Table, MailPiecesAvatar,
    testing::Values(AvatarCase{"abc", "abc", 0x3E6B4F}, AvatarCase{"ABC", "ABC", 0x3E6B4F},
                    AvatarCase{"Empty", "", 0x3E6B4F}, AvatarCase{"Ana", "ana@example.com", 0x3F6E6B},
                    // Signed bytes would give #3F6E6B for these two.
                    AvatarCase{"Jose", "jos\xc3\xa9@example.com", 0x4F6272},
                    AvatarCase{"JoseInCapitals", "JOS\xc3\x89@EXAMPLE.COM", 0x4F6272}),
    [](const testing::TestParamInfo<AvatarCase> &info) { return std::string(info.param.name); });

TEST(MailPieces, AvatarDrawsTheInitialInWhiteOnItsColour)
{
    MailAvatar avatar({u"ana lima"_s, u"ana@example.com"_s}, 32);
    EXPECT_EQ(MailAvatar::initial({u"ana lima"_s, u"ana@example.com"_s}), u"A"_s);
    // Without a name the first letter of the address is used; with neither there is no initial.
    EXPECT_EQ(MailAvatar::initial({QString(), u"zoe@example.com"_s}), u"Z"_s);
    EXPECT_EQ(MailAvatar::initial({}), QString());
    const QImage picture = avatar.grab().toImage();
    // At 32 pixels this reads the point (24, 6), about 13 from the centre and so inside a circle
    // of radius 16, yet away from the letter in the middle. The mask drops the alpha.
    EXPECT_EQ(picture.pixelColor(3 * picture.width() / 4, picture.height() / 5).rgb() & 0xFFFFFF, 0x3F6E6Bu);
    bool white = false;
    for (int x = 0; x < picture.width() && !white; ++x)
        for (int y = 0; y < picture.height() && !white; ++y)
            white = picture.pixelColor(x, y) == Qt::white;
    EXPECT_TRUE(white);
}

// The match is case-sensitive and anything else gives no tab at all, so a caller must supply the
// default itself.
TEST(MailPieces, OnlyTheExactRawValuesAreTabs)
{
    EXPECT_EQ(MailListTab::fromRaw(u"needsYou"_s), MailListTab::needsYou);
    EXPECT_EQ(MailListTab::fromRaw(u"others"_s), MailListTab::others);
    EXPECT_EQ(MailListTab::fromRaw(u"all"_s), MailListTab::all);
    EXPECT_EQ(MailListTab::fromRaw(u"NeedsYou"_s), std::nullopt);
    EXPECT_EQ(MailListTab::fromRaw(u"All"_s), std::nullopt);
    EXPECT_EQ(MailListTab::fromRaw(QString()), std::nullopt);
    for (MailListTab::Tab tab : {MailListTab::needsYou, MailListTab::others, MailListTab::all})
        EXPECT_EQ(MailListTab::fromRaw(MailListTab::rawValue(tab)), tab);
    EXPECT_EQ(MailListTab::defaultTab, MailListTab::all);
}

// Ids 1, 3 and 5 belong to A and 2 and 4 to B. An account without waiting mail counts 0 and does
// not fall back to the total of 5.
TEST(MailPieces, NeedsYouCountsTheFiltersAccountOnly)
{
    const QList<MailSummary> waiting{waitingOn(u"A"_s, 1), waitingOn(u"B"_s, 2), waitingOn(u"A"_s, 3),
                                     waitingOn(u"B"_s, 4), waitingOn(u"A"_s, 5)};
    EXPECT_EQ(MailListTab::shownCount(waiting, u"A"_s), 3);
    EXPECT_EQ(MailListTab::shownCount(waiting, u"B"_s), 2);
    EXPECT_EQ(MailListTab::shownCount(waiting, u"C"_s), 0);
    EXPECT_EQ(MailListTab::shownCount(waiting, std::nullopt), 5);
    EXPECT_EQ(MailListTab::shownCount({}, std::nullopt), 0);
}

TEST(MailPieces, KeepTextIsTheAccentTextPairAndDimsWhilePressed)
{
    EXPECT_EQ(KeepButton::textPair().resolved(false), QColor(QRgb(0x345C43)));
    EXPECT_EQ(KeepButton::textPair().resolved(true), QColor(QRgb(0x9EB5A7)));
    KeepButton keep(u"Keep"_s);
    keep.resize(keep.sizeHint());
    EXPECT_EQ(keep.height(), 26);
    EXPECT_EQ(keep.width(), Button::textWidth(keep.font(), u"Keep"_s) + 20);
    EXPECT_EQ(keep.hoverBorder()->cornerRadius(), 6);
    EXPECT_EQ(keep.hoverBorder()->outset(), 0);

    // Painted over nothing: the panel fill is opaque at rest and 70 % while held down.
    const auto alphaAt = [&](bool down) {
        keep.setDown(down);
        // The image starts transparent and the empty render flags leave out the window background,
        // so the alpha read back is that of the button's own painting.
        QImage image(keep.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        keep.render(&image, {}, {}, QWidget::RenderFlags());
        return image.pixelColor(3, keep.height() / 2).alphaF();
    };
    EXPECT_NEAR(alphaAt(false), 1.0, 0.01);
    // The tolerance is for 8-bit alpha: 0.7 of 255 is 178.5, stored as 178 or 179.
    EXPECT_NEAR(alphaAt(true), 0.7, 0.01);
    EXPECT_DOUBLE_EQ(keep.paintedOpacity(), 0.7);
    keep.setDown(false);
    EXPECT_DOUBLE_EQ(keep.paintedOpacity(), 1.0);
}

TEST(MailPieces, CtrlReturnSendsOnlyWhileOnAndOffLeavesAnotherShortcutWorking)
{
    QMainWindow window;
    auto *central = new QWidget(&window);
    auto *column = new QVBoxLayout(central);
    auto *send = new QPushButton(u"Send"_s, central);
    auto *other = new QPushButton(u"Other"_s, central);
    column->addWidget(send);
    column->addWidget(other);
    window.setCentralWidget(central);
    int sent = 0;
    int others = 0;
    QObject::connect(send, &QPushButton::clicked, [&] { ++sent; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The focus is on the other button, so the key must reach Send through the window's shortcut
    // map and not as a key press on Send.
    other->setFocus();

    SendShortcut shortcut(send, true);
    QTest::keyClick(other, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(sent, 1);
    send->setEnabled(false);
    QTest::keyClick(other, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(sent, 1);
    send->setEnabled(true);

    // Off: the window's own Ctrl+Return works and nothing is sent.
    shortcut.setOn(false);
    // Made only after the first shortcut is off: with two active shortcuts on the same keys Qt
    // reports an ambiguity and does not emit activated.
    QShortcut another(QKeySequence(Qt::CTRL | Qt::Key_Return), &window);
    QObject::connect(&another, &QShortcut::activated, [&] { ++others; });
    QTest::keyClick(other, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(others, 1);
    shortcut.setOn(true);
    EXPECT_TRUE(shortcut.isOn());
}

} // namespace zelk::test
