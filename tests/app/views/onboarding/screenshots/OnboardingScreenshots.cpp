// Draws the first-run flow in the main window at 1280 by 800, light and dark: the five steps
// (an existing folder with two role folders and a few notes, claude signed in and codex
// missing, GitHub chosen with a remote typed), and the welcome and context steps again at
// 900 by 600, where the insets, the title and the mascot shrink; and every step in Portuguese and
// Spanish, light, at 1280 by 800 and 1600 by 1000.
#include "ScreenshotSupport.h"

#include "design/Toggle.h"
#include "model/AppModel.h"
#include "model/ChatModel.h"
#include "model/InterfaceLanguage.h"
#include "views/onboarding/OnboardingView.h"
#include "views/shell/RootView.h"

#include <QApplication>

using namespace zelk;
using namespace zelk::screenshots;
using namespace Qt::StringLiterals;

namespace {

void writeTool(const QString &name, int status)
{
    const QString bin = QDir::homePath() + u"/.local/bin"_s;
    QDir().mkpath(bin);
    QFile file(bin + u'/' + name);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\nexit " + QByteArray::number(status) + "\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Brings a fresh view to `step` the way the user would.
void walk(OnboardingView *view, OnboardingView::Step step)
{
    using Step = OnboardingView::Step;
    if (step == Step::welcome)
        return;
    view->chooseFolder();
    waitFor([&] { return view->step() == Step::context; });
    if (step == Step::context)
        return;
    view->prepareOverview();
    waitFor([&] { return view->existingNotes() > 0; });
    if (step == Step::assistants) {
        // The check has answered and switched the ready assistant on.
        waitFor([&] { return !view->allowed().isEmpty(); });
        // The switch has slid to its place.
        waitFor([&] {
            for (const ZelkToggle *toggle : view->page()->findChildren<ZelkToggle *>())
                if (toggle->position() != (toggle->isOn() ? 1 : 0))
                    return false;
            return true;
        });
        return;
    }
    view->setStep(Step::sync);
    if (step == Step::sync) {
        view->setRemote(u"git@github.com:you/notes.git"_s);
        view->setSyncChoice(OnboardingView::SyncChoice::github);
        return;
    }
    view->setStep(Step::preview);
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);
    writeTool(u"claude"_s, 0);
    writeTool(u"codex"_s, 127);
    QTemporaryDir place;
    const QString notes = place.path() + u"/Notes"_s;
    for (const char *file : {"Projects/Launch plan.md", "Areas/Home.md", "Reading list.md"}) {
        const QString path = notes + u'/' + QString::fromUtf8(file);
        QDir().mkpath(QFileInfo(path).path());
        QFile note(path);
        note.open(QIODevice::WriteOnly);
        note.write("# Note\n");
    }
    OnboardingView::chooser = [&](QWidget *, OnboardingView::Panel, std::function<void(const QString &)> chosen) { chosen(notes); };
    using Step = OnboardingView::Step;
    for (const QString &language : languages())
    for (const bool dark : {false, true}) {
        // The longer languages once, light, at both sizes the window is used at.
        if (!language.isEmpty() && dark)
            continue;
        const Speaking speaking(language);
        useAppearance(dark);
        const QString suffix = (dark ? u"dark"_s : u"light"_s);
        for (const Step step : Step::allCases()) {
            if (!language.isEmpty()) {
                for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
                    AppModel model;
                    RootView window(&model);
                    window.resize(size);
                    window.show();
                    auto *view = qobject_cast<OnboardingView *>(window.content());
                    if (!view)
                        return 1;
                    walk(view, step);
                    settle();
                    save(window.grab().toImage(),
                         u"onboarding-%1-%2-%3"_s.arg(step.rawValue()).arg(size.width()).arg(suffix));
                }
                continue;
            }
            AppModel model;
            RootView window(&model);
            window.resize(1280, 800);
            window.show();
            auto *view = qobject_cast<OnboardingView *>(window.content());
            if (!view) {
                std::fprintf(stderr, "no onboarding\n");
                return 1;
            }
            walk(view, step);
            settle();
            save(window.grab().toImage(), u"onboarding-%1-%2"_s.arg(step.rawValue(), suffix));
            if (step == Step::welcome || step == Step::context) {
                // Narrower than the root window allows: the view alone.
                AppModel small;
                OnboardingView narrow(&small);
                narrow.resize(900, 600);
                narrow.show();
                walk(&narrow, step);
                settle();
                save(narrow.grab().toImage(), u"onboarding-%1-900-%2"_s.arg(step.rawValue(), suffix));
            }
        }
    }
    OnboardingView::chooser = {};
    return failed ? 1 : 0;
}
