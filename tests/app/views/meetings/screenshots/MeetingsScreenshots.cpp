// Draws what is built of the Meetings screen, light and dark: the new-meeting form as its
// popover shows it, with a title typed and English chosen.
// Usage: meetings_screenshots [output folder]; build/screenshots/meetings by default.
#include "ScreenshotSupport.h"
#include "design/Controls.h"
#include "views/meetings/NewMeetingForm.h"

#include <QApplication>

using namespace zelk;
using namespace zelk::screenshots;

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        NewMeetingForm form(QStringLiteral("en-US"), true, [](const QString &) {}, [](const QString &) {});
        form.titleField()->setText(QStringLiteral("Budget review"));
        form.adjustSize();
        form.show();
        settle();
        save(form.grab().toImage(), QStringLiteral("meetings-popover") + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
    return failed ? 1 : 0;
}
