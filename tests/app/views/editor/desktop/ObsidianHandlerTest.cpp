// "Open in Obsidian" on a real desktop session (the xcb platform under Xvfb, whose URL opener
// is xdg-open): a handler for "obsidian" links registered with xdg-mime in desktop folders of
// the test's own receives the link the application builds.
#include "TestSupport.h"

#include "views/editor/Obsidian.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace zelk::test {

namespace {

TEST(ObsidianHandler, TheRegisteredHandlerReceivesTheLink)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TempFolder desktop;
    ScopedEnvironment config("XDG_CONFIG_HOME", desktop.mkdir(QStringLiteral("config")));
    ScopedEnvironment configDirs("XDG_CONFIG_DIRS", desktop.mkdir(QStringLiteral("config-dirs")));
    ScopedEnvironment data("XDG_DATA_HOME", desktop.mkdir(QStringLiteral("data")));
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", desktop.mkdir(QStringLiteral("data-dirs")));
    ScopedEnvironment session("XDG_CURRENT_DESKTOP", QString());

    // The stand-in Obsidian: a program that writes the link it is given.
    const QString record = desktop.file(QStringLiteral("opened.txt"));
    const QString program = desktop.write(QStringLiteral("bin/obsidian-stand-in"),
                                          "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$0.part\" && mv \"$0.part\" '" +
                                              record.toUtf8() + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    desktop.write(QStringLiteral("data/applications/obsidian-stand-in.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Obsidian stand-in\nExec=" + program.toUtf8() +
                      " %u\nMimeType=x-scheme-handler/obsidian;\n");
    run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("obsidian-stand-in.desktop"),
                                     QStringLiteral("x-scheme-handler/obsidian")});
    ASSERT_EQ(run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/obsidian")}).trimmed(),
              QStringLiteral("obsidian-stand-in.desktop"));

    TempFolder parent;
    const Vault vault(parent.mkdir(QStringLiteral("Work notes")));
    const QString note = parent.write(QStringLiteral("Work notes/Ideas/Plan & more.md"), "# Plan\n");
    Obsidian::open(QStringLiteral("Ideas/Plan & more.md"), note, vault);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 20000));
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), "obsidian://open?vault=Work%20notes&file=Ideas/Plan%20%26%20more.md\n");
}

} // namespace

} // namespace zelk::test
