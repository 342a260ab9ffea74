// The application: one model, one window "Zelk" of 1280 by 800 showing the root view.
// `zelk FOLDER` opens FOLDER as the vault (and remembers it, as opening one in the window does).
#include "design/MermaidRenderer.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "views/RootView.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

int main(int argc, char **argv)
{
    zelk::MermaidRenderer::prepareEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelk"));
    QApplication::setOrganizationName(QStringLiteral("Zelk"));
    zelk::InterfaceLanguage::start();

    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() > 1) {
        std::fprintf(stderr, "usage: zelk [FOLDER]\n");
        return 2;
    }
    if (!arguments.isEmpty()) {
        const QFileInfo folder(arguments.first());
        if (!folder.isDir()) {
            std::fprintf(stderr, "zelk: %s is not a folder\n", qPrintable(arguments.first()));
            return 2;
        }
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk"))
            .setValue(QStringLiteral("vaultPath"), folder.canonicalFilePath());
    }

    zelk::AppModel model;
    model.start();
    zelk::RootView window(&model);
    window.setWindowTitle(QStringLiteral("Zelk"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
