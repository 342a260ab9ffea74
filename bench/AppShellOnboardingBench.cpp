// The first-run flow adopting a 10,000-note folder in the main window, beside the core's warm
// scan of the same folder in the same run: the folder chosen until the context step shows, the
// context step's Continue until the preview is painted with the folder's note count, "Create my
// vault" until the folder is adopted and the main window shows, then the main window's own first
// scan applied, and the longest main-thread stall (the largest gap of a 1 ms heartbeat) over
// each. Goal: no stall over 50 ms.
#include "BenchVault.h"
#include "MainThread.h"
#include "StyledNote.h"

#include "model/AppModel.h"
#include "views/onboarding/OnboardingView.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zelk;
using namespace Qt::StringLiterals;

namespace {

bool waitFor(const std::function<bool()> &condition, int milliseconds = 120000)
{
    return bench::waitFor(condition, milliseconds);
}

struct Pass
{
    double chosenMs, previewMs, createdMs, loadedMs;
    double chosenStall, previewStall, createdStall, loadedStall;
};

Pass onePass(const QString &root)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).clear();
    OnboardingView::chooser = [root](QWidget *, OnboardingView::Panel, std::function<void(const QString &)> chosen) { chosen(root); };
    AppModel model;
    RootView window(&model);
    window.resize(1280, 800);
    window.show();
    waitFor([] { return false; }, 200);
    auto *view = qobject_cast<OnboardingView *>(window.content());
    Pass pass{};
    bench::Heartbeat heartbeat;
    QElapsedTimer clock;

    heartbeat.start();
    clock.start();
    view->chooseFolder();
    waitFor([&] { return view->step() == OnboardingView::Step::context; });
    pass.chosenMs = clock.nsecsElapsed() / 1e6;
    pass.chosenStall = heartbeat.stop();

    heartbeat.start();
    clock.restart();
    view->page()->findChild<QAbstractButton *>(u"continue"_s)->click();
    view->setStep(OnboardingView::Step::sync);
    view->setStep(OnboardingView::Step::preview);
    waitFor([&] {
        auto *count = view->page() ? view->page()->findChild<QLabel *>(u"existingNotes"_s) : nullptr;
        return count && count->isVisible();
    });
    window.repaint();
    pass.previewMs = clock.nsecsElapsed() / 1e6;
    pass.previewStall = heartbeat.stop();
    if (view->existingNotes() != 10000)
        std::fprintf(stderr, "counted %d notes\n", view->existingNotes());

    heartbeat.start();
    clock.restart();
    view->page()->findChild<QAbstractButton *>(u"createVault"_s)->click();
    waitFor([&] { return window.mainView() != nullptr; });
    window.repaint();
    pass.createdMs = clock.nsecsElapsed() / 1e6;
    pass.createdStall = heartbeat.stop();

    // The main window's own first load of the vault, after the hand-off.
    heartbeat.start();
    clock.restart();
    waitFor([&] { return model.snapshot().notes.size() >= 10000; });
    window.repaint();
    pass.loadedMs = clock.nsecsElapsed() / 1e6;
    pass.loadedStall = heartbeat.stop();
    OnboardingView::chooser = {};
    return pass;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    bench::useOwnHome(home);
    QApplication app(argc, argv);
    const QString root = bench::vaultOnDisk(10000);
    const double scan = bench::warmScanMs(root);

    std::vector<Pass> passes;
    for (int i = 0; i < 5; ++i)
        passes.push_back(onePass(root));
    const auto mid = [&](double Pass::*field) {
        std::vector<double> values;
        for (const Pass &pass : passes)
            values.push_back(pass.*field);
        return bench::median(values);
    };
    const auto worst = [&](double Pass::*field) {
        double most = 0;
        for (const Pass &pass : passes)
            most = std::max(most, pass.*field);
        return most;
    };
    std::printf("warm scan of 10,000 notes (core): %.1f ms\n", scan);
    std::printf("folder chosen -> context step: %.1f ms (%.2fx the warm scan), longest stall %.1f ms\n", mid(&Pass::chosenMs),
                mid(&Pass::chosenMs) / scan, worst(&Pass::chosenStall));
    std::printf("Continue -> preview painted with the count: %.1f ms (%.2fx the warm scan), longest stall %.1f ms\n",
                mid(&Pass::previewMs), mid(&Pass::previewMs) / scan, worst(&Pass::previewStall));
    std::printf("Create my vault -> adopted and the main window shown: %.1f ms (%.2fx the warm scan), longest stall %.1f ms\n",
                mid(&Pass::createdMs), mid(&Pass::createdMs) / scan, worst(&Pass::createdStall));
    std::printf("then the main window's first scan applied: %.1f ms (%.2fx the warm scan), longest stall %.1f ms\n",
                mid(&Pass::loadedMs), mid(&Pass::loadedMs) / scan, worst(&Pass::loadedStall));
    std::printf("goal: no stall over 50 ms\n");
    (void)argc;
    return 0;
}
