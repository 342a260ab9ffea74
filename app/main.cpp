// The application: one model, its window "Zelk" and the tray's quick capture, one instance per
// user. `zelk FOLDER` opens FOLDER as the vault (and remembers it, as opening one in the window
// does); when Zelk already runs, the folder goes to that instance, which comes to the front.
#include "design/MermaidRenderer.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "model/SingleInstance.h"
#include "views/mail/MailHtmlView.h"
#include "views/shell/AppEntry.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

int main(int argc, char **argv)
{
    zelk::MermaidRenderer::prepareEngine();
    zelk::MailHtmlView::prepareEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelk"));
    QApplication::setOrganizationName(QStringLiteral("Zelk"));
    zelk::InterfaceLanguage::start();

    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() > 1) {
        std::fprintf(stderr, "usage: zelk [FOLDER]\n");
        return 2;
    }
    QString folder;
    if (!arguments.isEmpty()) {
        const QFileInfo info(arguments.first());
        if (!info.isDir()) {
            std::fprintf(stderr, "zelk: %s is not a folder\n", qPrintable(arguments.first()));
            return 2;
        }
        folder = info.canonicalFilePath();
    }

    zelk::SingleInstance instance;
    const zelk::SingleInstance::Claim claim = instance.claim(folder);
    if (claim == zelk::SingleInstance::Claim::handedOver)
        return 0;
    if (claim == zelk::SingleInstance::Claim::busy) {
        std::fprintf(stderr, "zelk: another Zelk is still ending; start it again once it has\n");
        return 1;
    }
    if (!folder.isEmpty())
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("vaultPath"), folder);

    zelk::AppEntry::registerScreens();
    zelk::AppModel model;
    model.start();
    zelk::AppEntry entry(&model);
    QObject::connect(&instance, &zelk::SingleInstance::requested, &entry, &zelk::AppEntry::openRequested);
    entry.showWindow();
    zelk::AppEntry::end(&model, app.exec());
}
