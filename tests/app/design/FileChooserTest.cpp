// Choosing files goes through the desktop's file chooser portal on the session bus (a stand-in
// portal of the test's own, data/file_chooser_portal.py, that records each call and answers
// as the portal does), starting in the home folder; without a portal, Qt's dialog drawn by the
// application itself opens in the home folder, in the application's palette.
#include "TestSupport.h"
#include "design/FileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace zelk::test {

namespace {

// The stand-in portal, answering every call with `code` and `paths`, for the test's life.
class StandInPortal
{
public:
    // Returns only once the script has reported that it is ready, so a test must build this before
    // its first chooser call.
    StandInPortal(int code, const QStringList &paths)
    {
        QStringList arguments{fixturePath(QStringLiteral("file_chooser_portal.py")), m_folder.file(QStringLiteral("calls.jsonl")),
                              QString::number(code)};
        for (const QString &path : paths)
            arguments << QUrl::fromLocalFile(path).toString();
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        // Without this wait a chooser call could reach the bus before the script does. These are
        // EXPECTs because a fatal ASSERT returns from its function, which a constructor does not
        // allow.
        EXPECT_TRUE(m_process.waitForReadyRead(20000));
        EXPECT_EQ(m_process.readLine().trimmed(), "ready");
    }
    // Waits for the process to end, which also closes its bus connection, so that the next test
    // does not meet this portal, least of all the one that needs none.
    ~StandInPortal()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    // Reads the log afresh, one JSON object to a line, in the order the calls came. A log that
    // cannot be opened gives an empty list, which the callers' size checks then report.
    QList<QJsonObject> calls() const
    {
        QList<QJsonObject> calls;
        QFile file(m_folder.file(QStringLiteral("calls.jsonl")));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    calls << QJsonDocument::fromJson(line).object();
        return calls;
    }

private:
    // Declared before the process, so it exists when the constructor builds the log's path and is
    // destroyed after the process.
    TempFolder m_folder;
    QProcess m_process;
};

TEST(FileChooserPortal, SavesWhereThePortalAnswersStartingAtHome)
{
    StandInPortal portal(0, {QStringLiteral("/tmp/chosen/Plan.pdf")});
    EXPECT_EQ(FileChooser::saveFile(nullptr, QStringLiteral("Plan.pdf")), QStringLiteral("/tmp/chosen/Plan.pdf"));
    const QList<QJsonObject> calls = portal.calls();
    // Fatal, since the lines below index the first call.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0][u"method"].toString(), QStringLiteral("SaveFile"));
    const QJsonObject options = calls[0][u"options"].toObject();
    EXPECT_EQ(options[u"current_name"].toString(), QStringLiteral("Plan.pdf"));
    EXPECT_EQ(options[u"current_folder"].toString(), QDir::homePath());
    EXPECT_TRUE(options[u"modal"].toBool());
}

TEST(FileChooserPortal, OpensSeveralFilesWithTheFiltersAndAFolderWithItsLabel)
{
    StandInPortal portal(0, {QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.md")});
    EXPECT_EQ(FileChooser::openFiles(nullptr, QStringLiteral("Add sources"), QStringLiteral("PDF (*.pdf);;Text (*.txt *.md)")),
              (QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.md")}));

    FileRequest folder;
    folder.kind = FileRequest::Kind::folder;
    folder.acceptLabel = QStringLiteral("Use this folder");
    folder.folder = QStringLiteral("/tmp");
    // A marker no answer here would equal, so that even an empty answer can be told from none at
    // all.
    QStringList answer{QStringLiteral("unanswered")};
    FileChooser::ask(folder, nullptr, [&](const QStringList &paths) { answer = paths; });
    // ask answers through its callback, so the event loop has to run until that comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer != QStringList{QStringLiteral("unanswered")}; }, 20000));

    const QList<QJsonObject> calls = portal.calls();
    ASSERT_EQ(calls.size(), 2);
    const QJsonObject files = calls[0][u"options"].toObject();
    EXPECT_EQ(calls[0][u"method"].toString(), QStringLiteral("OpenFile"));
    EXPECT_EQ(calls[0][u"title"].toString(), QStringLiteral("Add sources"));
    EXPECT_TRUE(files[u"multiple"].toBool());
    EXPECT_FALSE(files[u"directory"].toBool());
    // The Qt filter string is split at ";;" into names with their patterns, and each pattern
    // becomes a pair of its own: "Text (*.txt *.md)" turns into Text with two pairs.
    EXPECT_EQ(QJsonDocument(files[u"filters"].toArray()).toJson(QJsonDocument::Compact),
              QByteArray(R"([["PDF",[[0,"*.pdf"]]],["Text",[[0,"*.txt"],[0,"*.md"]]]])"));
    const QJsonObject directory = calls[1][u"options"].toObject();
    // A folder is asked for with the same method as files; only the directory option tells them
    // apart.
    EXPECT_EQ(calls[1][u"method"].toString(), QStringLiteral("OpenFile"));
    EXPECT_TRUE(directory[u"directory"].toBool());
    EXPECT_EQ(directory[u"accept_label"].toString(), QStringLiteral("Use this folder"));
    EXPECT_EQ(directory[u"current_folder"].toString(), QStringLiteral("/tmp"));
}

TEST(FileChooserPortal, ACancelledChooserChoosesNothing)
{
    StandInPortal portal(1, {});
    EXPECT_EQ(FileChooser::saveFile(nullptr, QStringLiteral("Plan.pdf")), std::nullopt);
    EXPECT_TRUE(FileChooser::openFiles(nullptr, QString(), QString()).isEmpty());
    // Both calls reached the portal, and a cancelled one counts as an answer: it does not bring up
    // Qt's dialog instead.
    EXPECT_EQ(portal.calls().size(), 2);
}

// No portal on the bus: Qt's own dialog, not the platform's, at home with the offered name, in
// the application's palette; what it accepts is the answer.
TEST(FileChooserWithoutPortal, QtsDialogOpensAtHomeInTheApplicationsPalette)
{
    // The palette belongs to the whole application, so it is put back before the checks below.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x19191C));
    QApplication::setPalette(dark);
    TempFolder home;
    const QString target = home.file(QStringLiteral("Plan.pdf"));
    QString directory, offered;
    bool ownDialog = false;
    QColor ground;
    // Queued before saveFile because that call blocks: the lambda runs inside the event loop the
    // dialog keeps going, and works the dialog from there. If it returns early, the values above
    // keep their defaults and the checks on them fail.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 20000))
            return;
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        directory = dialog->directory().absolutePath();
        ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
        // The object name Qt gives the name field in its own dialog. It is read before selectFile
        // below replaces its text.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            offered = name->text();
        // A pixel two in from the bottom-left corner, where the dialog's bare background shows.
        ground = dialog->grab().toImage().pixelColor(2, dialog->height() - 2);
        dialog->selectFile(target);
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<QString> chosen = FileChooser::saveFile(nullptr, QStringLiteral("Plan.pdf"));
    QApplication::setPalette(before);
    EXPECT_EQ(chosen, target);
    EXPECT_TRUE(ownDialog);
    EXPECT_EQ(directory, QDir::homePath());
    EXPECT_EQ(offered, QStringLiteral("Plan.pdf"));
    EXPECT_EQ(ground, QColor(0x19191C));
}

} // namespace

} // namespace zelk::test
