// The one way a screen or the model asks the user for files or a folder: through the desktop's
// file chooser portal (org.freedesktop.portal.FileChooser on the session bus), which draws the
// desktop's own dialog in its own appearance; where no portal answers, Qt's dialog drawn by the
// application itself, in its palette and menus, starting in the home folder unless the request
// names a folder. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace zelk {

struct FileRequest
{
    enum class Kind { openFiles, saveFile, folder };

    Kind kind = Kind::openFiles;
    QString title;
    // The accept button's text, when not the dialog's own.
    QString acceptLabel;
    // Where the chooser starts; the home folder when empty.
    QString folder;
    // A file to save: the name offered.
    QString proposedName;
    // Qt's form: "PDF (*.pdf);;Text (*.txt *.md)".
    QString filter;
    bool multiple = false;
    // A save over an existing file asks first.
    bool confirmOverwrite = true;
};

namespace FileChooser {

// Asks, over `over`'s window; `chosen` gets the chosen paths once the user decided, none when
// cancelled.
void ask(const FileRequest &request, QWidget *over, std::function<void(const QStringList &)> chosen);

// The same, waiting for the answer while the event loop runs on.
QStringList openFiles(QWidget *over, const QString &title, const QString &filter, bool multiple = true);
std::optional<QString> saveFile(QWidget *over, const QString &proposedName);

inline constexpr const char *portalService = "org.freedesktop.portal.Desktop";

} // namespace FileChooser

} // namespace zelk
