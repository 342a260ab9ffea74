// The core's own sentences reach the error notice in the interface language: a Portuguese user
// who names a folder with a leading dot, or gives GitHub sync an address holding a password,
// reads the vault's and git's refusals in Portuguese in the notice over the window.
#include "shell/ScenesSupport.h"

#include "design/Controls.h"
#include "design/ModalHost.h"

#include <QLineEdit>
#include <QTranslator>

namespace zelk::test {
namespace {

class CatalogNotices : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(portuguese.load(str(":/i18n/zelk_pt_BR")));
        QCoreApplication::installTranslator(&portuguese);
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&portuguese);
        SceneTest::TearDown();
    }

    // The notice the window shows now: its title and message.
    QStringList notice()
    {
        if (!waitFor([this] { return model->modal() && std::holds_alternative<ModalRequest::Notice>(model->modal()->kind); }))
            return {};
        settle();
        EXPECT_NE(root->modalHost()->card(), nullptr);
        return {model->modal()->title, model->modal()->message.value_or(QString())};
    }

    QTranslator portuguese;
};

TEST_F(CatalogNotices, VaultAndGitRefusalsSpeakPortuguese)
{
    open(str("para"));
    model->askForNewFolder(QString());
    settle();
    QLineEdit *field = root->modalHost()->field()->lineEdit();
    QTest::keyClicks(field, str(".secret"));
    QTest::mouseClick(root->modalHost()->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(notice(), (QStringList{str("Algo deu errado"), str("Esse nome não pode ser usado para um arquivo.")}));
    EXPECT_FALSE(QFileInfo::exists(folder.file(str(".secret"))));
    root->modalHost()->dismiss();
    settle();

    bool done = false;
    model->connectGitHub(str("https://ada:hunter2@github.com/ada/notes.git"), [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(notice(), (QStringList{str("Algo deu errado"), str("Use um endereço https ou SSH, sem senha nem token.")}));
    EXPECT_FALSE(QFileInfo::exists(folder.file(str(".git"))));
}

TEST_F(CatalogNotices, AMissingRepositoryIsSaidInPortuguese)
{
    open(str("para"));
    TempFolder elsewhere;
    bool done = false;
    model->connectGitHub(elsewhere.file(str("nowhere.git")), [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 60000));
    EXPECT_EQ(notice(), (QStringList{str("Algo deu errado"),
                                     str("Não há repositório neste endereço. Confira o endereço e se o repositório existe.")}));
}

} // namespace
} // namespace zelk::test
