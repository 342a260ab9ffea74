/*
 * Asks the user for files or a folder through the desktop portal on the session bus, and uses Qt's
 * own dialog when the bus or the call fails. ask() returns at once: a PortalRequest listens for
 * the answer, makes the call, passes the chosen paths to the callback and deletes itself.
 * openFiles() and saveFile() put waitFor() around this, whose nested event loop holds the caller
 * while other events still run. A cancelled dialog gives an empty list.
 */
#include "design/FileChooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>
#include <memory>

// The portal's filters: a list of (name, list of (kind, pattern)), kind 0 a glob.
struct PortalPattern
{
    uint kind = 0;
    QString pattern;
};
struct PortalFilter
{
    QString name;
    QList<PortalPattern> patterns;
};
// Lets a QVariant carry these types, which the portal's options map needs.
Q_DECLARE_METATYPE(PortalPattern)
Q_DECLARE_METATYPE(PortalFilter)

QDBusArgument &operator<<(QDBusArgument &argument, const PortalPattern &pattern)
{
    // Written as the D-Bus structure (us). The order of the fields is the wire format, so the
    // reader below must keep it.
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}
// Filters are only sent here, but registering a type with D-Bus needs both directions.
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalPattern &pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}
QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &filter)
{
    // Written as (sa(us)); the inner list goes through the operators for PortalPattern.
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

namespace zelk {

namespace {

using Chosen = std::function<void(const QStringList &)>;

QString startFolder(const FileRequest &request) { return request.folder.isEmpty() ? QDir::homePath() : request.folder; }

// "PDF (*.pdf);;Text (*.txt *.md)": each filter's name and its patterns.
QList<PortalFilter> portalFilters(const QString &filter)
{
    // Only the last pair of brackets holds the patterns: "Text (plain) (*.txt)" gives the name
    // "Text (plain)" and the pattern "*.txt".
    static const QRegularExpression form(QStringLiteral("^(.*?)\\s*\\(([^()]*)\\)$"));
    QList<PortalFilter> filters;
    for (const QString &part : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = form.match(part.trimmed());
        // A part without brackets at its end names no patterns and is left out.
        if (!match.hasMatch())
            continue;
        PortalFilter entry{match.captured(1), {}};
        for (const QString &pattern : match.captured(2).split(u' ', Qt::SkipEmptyParts))
            entry.patterns.append({0, pattern});
        filters.append(entry);
    }
    return filters;
}

// Qt's own dialog, drawn in the application's palette and style.
void askQt(const FileRequest &request, QWidget *over, Chosen chosen)
{
    auto *dialog = new QFileDialog(over ? over->window() : nullptr, request.title, startFolder(request));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With a parent only that window is blocked; without one the whole application is.
    dialog->setWindowModality(over ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    switch (request.kind) {
    case FileRequest::Kind::openFiles:
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        break;
    case FileRequest::Kind::saveFile:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!request.proposedName.isEmpty())
            dialog->selectFile(request.proposedName);
        break;
    case FileRequest::Kind::folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.filter.isEmpty())
        dialog->setNameFilters(request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    if (!request.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);
    // Tells a choice from a cancel. It relies on filesSelected coming before finished, which then
    // reports an empty list only if nothing was chosen. Both lambdas share the flag, so it
    // outlives this function.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen, answered](const QStringList &files) {
        *answered = true;
        chosen(files);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [chosen, answered] {
        if (!*answered)
            chosen({});
    });
    // Returns at once; the answer comes through the two signals above.
    dialog->open();
}

// One request to the portal: the call, then the Response signal on the request's object.
class PortalRequest : public QObject
{
    Q_OBJECT

public:
    PortalRequest(FileRequest request, QWidget *over, Chosen chosen)
        : m_request(std::move(request)), m_over(over), m_chosen(std::move(chosen))
    {
    }

    void start()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus no portal can answer, so Qt's dialog is asked straight away.
        if (!bus.isConnected()) {
            fallBack();
            return;
        }
        // Eight hexadecimal digits, padded with zeros, that tell this request's path from others
        // of the same application. Only letters and digits are used, as a D-Bus path allows few
        // other characters.
        const QString token = QStringLiteral("zelk%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // Listened to before the call, at the path the portal will use, so no answer is missed.
        QString sender = bus.baseService().mid(1);
        // The portal builds the request path from the caller's unique name in this form: ":1.42"
        // becomes "1_42".
        sender.replace(u'.', u'_');
        listen(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

        QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
        if (!m_request.acceptLabel.isEmpty())
            options.insert(QStringLiteral("accept_label"), m_request.acceptLabel);
        if (const QList<PortalFilter> filters = portalFilters(m_request.filter); !filters.isEmpty())
            options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        // The portal expects the folder as bytes in the file system's encoding with a closing
        // null, not as a string.
        options.insert(QStringLiteral("current_folder"), QByteArray(QFile::encodeName(startFolder(m_request)) + '\0'));
        if (m_request.kind == FileRequest::Kind::saveFile) {
            options.insert(QStringLiteral("current_name"), m_request.proposedName);
        } else {
            // A folder is also asked for with OpenFile, told apart by the directory option, and
            // multiple choice is kept to files.
            options.insert(QStringLiteral("multiple"), m_request.kind == FileRequest::Kind::openFiles && m_request.multiple);
            options.insert(QStringLiteral("directory"), m_request.kind == FileRequest::Kind::folder);
        }
        QString parent;
        // On X11 the parent is named by its window id in hexadecimal, as "x11:" and the digits. On
        // other platforms the text stays empty, which tells the portal there is no parent.
        if (m_over && QGuiApplication::platformName() == QLatin1String("xcb"))
            parent = QStringLiteral("x11:%1").arg(quintptr(m_over->window()->winId()), 0, 16);

        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(FileChooser::portalService), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.FileChooser"),
            m_request.kind == FileRequest::Kind::saveFile ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
        call << parent << m_request.title << options;
        // The reply to this call brings only the path of the request; the user's choice comes
        // later as the Response signal. As a child of this object, the watcher cannot outlive it.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
            done->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *done;
            // A portal service that is not there shows up here as an error reply.
            if (reply.isError()) {
                fallBack();
                return;
            }
            // An older portal names its own path.
            if (reply.value().path() != m_path)
                listen(reply.value().path());
        });
    }

public Q_SLOTS:
    // D-Bus finds this slot by the signature text in listen(), so its name and argument types must
    // change together with that text.
    void response(uint code, const QVariantMap &results)
    {
        QStringList paths;
        // Code 0 means the user confirmed. With other codes the list stays empty, and addresses
        // that are not local files are dropped.
        if (code == 0)
            for (const QString &uri : results.value(QStringLiteral("uris")).toStringList())
                if (const QUrl url(uri); url.isLocalFile())
                    paths << url.toLocalFile();
        finish(paths);
    }

private:
    // Moves the subscription to another path. The earlier one is dropped first, so one request
    // never listens at two paths.
    void listen(const QString &path)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!m_path.isEmpty())
            bus.disconnect(QString::fromLatin1(FileChooser::portalService), m_path, QStringLiteral("org.freedesktop.portal.Request"),
                           QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
        m_path = path;
        bus.connect(QString::fromLatin1(FileChooser::portalService), m_path, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    }

    void fallBack()
    {
        // The dialog gets its own copy of the callback, so this object can go while the dialog is
        // open. If the window has been closed meanwhile, m_over is null and the dialog opens
        // without a parent.
        askQt(m_request, m_over, m_chosen);
        deleteLater();
    }

    void finish(const QStringList &paths)
    {
        // deleteLater() acts only once control is back in the event loop, so another Response
        // could still arrive; the flag keeps the callback to one call.
        if (m_done)
            return;
        m_done = true;
        m_chosen(paths);
        deleteLater();
    }

    FileRequest m_request;
    QPointer<QWidget> m_over;
    Chosen m_chosen;
    QString m_path;
    bool m_done = false;
};

QStringList waitFor(const FileRequest &request, QWidget *over)
{
    struct Answer
    {
        QEventLoop loop;
        QStringList paths;
        bool done = false;
    };
    // Shared with the callback, so the loop and the paths stay alive as long as either side needs
    // them.
    auto answer = std::make_shared<Answer>();
    FileChooser::ask(request, over, [answer](const QStringList &paths) {
        answer->paths = paths;
        answer->done = true;
        answer->loop.quit();
    });
    // If the callback has already run, its quit() came before the loop started and would not stop
    // it, so exec() would wait for ever.
    if (!answer->done)
        answer->loop.exec();
    return answer->paths;
}

} // namespace

namespace FileChooser {

// The callback is not tied to `over`: it can run after that widget is gone, so what it captures
// must live until the answer.
void ask(const FileRequest &request, QWidget *over, std::function<void(const QStringList &)> chosen)
{
    // A static initialiser runs once, before the first request is sent. D-Bus can write only
    // registered types, and each list is a type of its own, so it is registered too.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalPattern>();
        qDBusRegisterMetaType<QList<PortalPattern>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    Q_UNUSED(registered);
    (new PortalRequest(request, over, std::move(chosen)))->start();
}

QStringList openFiles(QWidget *over, const QString &title, const QString &filter, bool multiple)
{
    FileRequest request;
    request.kind = FileRequest::Kind::openFiles;
    request.title = title;
    request.filter = filter;
    request.multiple = multiple;
    return waitFor(request, over);
}

std::optional<QString> saveFile(QWidget *over, const QString &proposedName)
{
    FileRequest request;
    request.kind = FileRequest::Kind::saveFile;
    request.proposedName = proposedName;
    const QStringList paths = waitFor(request, over);
    // No path, as after a cancel, becomes none, so the caller need not check for an empty name.
    return paths.isEmpty() ? std::nullopt : std::optional(paths.first());
}

} // namespace FileChooser

} // namespace zelk

#include "FileChooser.moc"
