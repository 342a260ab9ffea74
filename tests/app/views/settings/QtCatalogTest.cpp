// Qt's own texts follow the interface language: the file dialog (Qt's widget-based one, as on a
// desktop without a portal) and a text field's context menu read in Portuguese and Spanish once
// the application has loaded Qt's catalog beside its own.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include "model/InterfaceLanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>

namespace zelk::test {
namespace {

struct QtTextsCase
{
    const char *name;
    const char *language;
    QStringList dialog; // title, "Look in", "Files of type", the filter, the cancel button
    QString selectAll;
};

void PrintTo(const QtTextsCase &row, std::ostream *out) { *out << row.name; }

class QtTexts : public ::testing::TestWithParam<QtTextsCase>
{
protected:
    void TearDown() override
    {
        // The catalogs installed here belong to the application; take them out for the next case.
        for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly))
            if (translator->language() != QLatin1String("en")) {
                QCoreApplication::removeTranslator(translator);
                delete translator;
            }
    }
};

QString plain(QString text)
{
    // Menu texts carry their mnemonic and shortcut: "Selecionar &tudo\tCtrl+A".
    text = text.section(QLatin1Char('\t'), 0, 0);
    return text.remove(QLatin1Char('&'));
}

TEST_P(QtTexts, FileDialogAndContextMenuSpeakTheLanguage)
{
    ASSERT_TRUE(InterfaceLanguage::loadQtCatalog(str(GetParam().language)));

    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QApplication::processEvents();
    auto *lookIn = dialog.findChild<QLabel *>(str("lookInLabel"));
    auto *type = dialog.findChild<QLabel *>(str("fileTypeLabel"));
    auto *filter = dialog.findChild<QComboBox *>(str("fileTypeCombo"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(str("buttonBox"));
    ASSERT_TRUE(lookIn && type && filter && buttons);
    ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
    EXPECT_EQ((QStringList{dialog.windowTitle(), lookIn->text(), type->text(), filter->currentText(),
                           plain(buttons->button(QDialogButtonBox::Cancel)->text())}),
              GetParam().dialog);
    dialog.hide();

    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts.append(plain(action->text()));
    EXPECT_TRUE(texts.contains(GetParam().selectAll)) << texts.join(str(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Language, QtTexts,
    ::testing::Values(QtTextsCase{"portuguese", "pt-BR",
                                  {str("Salvar como"), str("Procurar em:"), str("Arquivos do tipo:"),
                                   str("Todos os arquivos (*)"), str("Cancelar")},
                                  str("Selecionar tudo")},
                      QtTextsCase{"spanish", "es",
                                  {str("Guardar como"), str("Ver en:"), str("Ficheros de tipo:"),
                                   str("Todos los ficheros (*)"), str("Cancelar")},
                                  str("Seleccionar todo")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QtTextsEnglish, EnglishNeedsNoCatalog)
{
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(plain(action->text()));
    EXPECT_TRUE(texts.contains(str("Select All")));
}

} // namespace
} // namespace zelk::test
