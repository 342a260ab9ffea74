// The software-update check: present exactly when the build names an update feed (https) and
// the Ed25519 key that signs it. It checks at start and when asked, and names a newer version
// and the page to get it from; it never downloads or starts a program. The feed's first line
// is the base64 signature of the bytes after it, checked before anything else is read:
//   <signature>\n{"version": "0.2", "url": "https://..."}
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zelk {

class UpdateCheck;

class AppUpdater : public QObject
{
    Q_OBJECT

public:
    struct Configuration
    {
        QString feed;
        // Base64 of the 32-byte Ed25519 public key.
        QString publicKey;

        // What this build was configured with.
        static Configuration ofBuild();
        bool isComplete() const { return !feed.isEmpty() && !publicKey.isEmpty(); }
    };

    // With a complete configuration the check is made and started at once.
    explicit AppUpdater(const Configuration &configuration, QObject *parent = nullptr);

    // Nothing in a build without a feed or without a key: then no "Check for updates" either.
    UpdateCheck *controller() const { return m_controller; }

private:
    UpdateCheck *m_controller = nullptr;
};

class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        enum Outcome : quint8 { upToDate, newer, failed };
        Outcome outcome = upToDate;
        QString version;
        // Where the newer version can be had; shown, never fetched.
        QUrl page;
        QString problem;

        // The sentence for the user.
        QString describe() const;
    };

    UpdateCheck(const AppUpdater::Configuration &configuration, const QString &currentVersion,
                QObject *parent = nullptr);

    // A check the user asked for: its outcome is shown whatever it is. A check at start only
    // tells of a newer version. One check runs at a time.
    void checkForUpdates(bool interactive = true);
    bool isChecking() const { return m_reply != nullptr; }
    const std::optional<Result> &lastResult() const { return m_result; }

    // The outcome of a downloaded feed (exposed for its own tests).
    static Result evaluate(const QByteArray &feed, const QByteArray &publicKey, const QString &currentVersion);
    // -1, 0 or 1; dotted numbers ("0.10" after "0.9"), missing parts count 0.
    static std::optional<int> compareVersions(const QString &a, const QString &b);

Q_SIGNALS:
    // After every check; `interactive` when the user asked for it.
    void finished(const zelk::UpdateCheck::Result &result, bool interactive);

private:
    void done(const Result &result);

    AppUpdater::Configuration m_configuration;
    QString m_currentVersion;
    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    bool m_interactive = false;
    std::optional<Result> m_result;
};

} // namespace zelk
