// The application's own pictures (folders "Icons", "Logos" and "Mascot" of the bundle
// "Zelk_Zelk.bundle"), each loaded once by name, and the tray icon made from one of them.
// Main thread only (the cache has no lock), but for the task boxes' font.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <optional>

namespace zelk::DesignResources {

// "Zelk_Zelk.bundle" beside the program when it is installed there, else the compiled-in one.
const QString &bundle();
// The PNG `name` in `folder` of the bundle, else at its top; cached by name alone, found
// pictures only.
std::optional<QImage> image(const QString &name, const QString &folder);
// The picture scaled into `pixels` (aspect kept, smoothly) as a shape in `color`: each pixel's
// coverage kept, its own colour replaced. (Painting the colour over it in the source-in mode
// leaves some edge pixels brighter than their coverage in Qt 6.4, which shows as coloured
// specks on light backgrounds.)
QImage tinted(const QImage &picture, const QSize &pixels, const QColor &color);
// The picture `name` of "Icons" as `tinted` makes it into `pixels`, its device pixel ratio
// `ratio`; made once per name, size, colour and ratio and kept while the icon cache's bound
// allows (the least recently used go first). Null when the picture is missing.
QImage tintedIcon(const QString &name, const QSize &pixels, const QColor &color, qreal ratio);
// The picture `name` of "Logos" scaled smoothly into `pixels` (aspect kept), its colours
// inverted where asked, its device pixel ratio `ratio`; cached as the icons are.
QImage scaledLogo(const QString &name, const QSize &pixels, bool inverted, qreal ratio);
// How many pictures the icon cache holds now.
qsizetype cachedPictures();
// "inbox" of "Icons" at 18 by 18 as a mask the tray tints; an empty icon without it.
QIcon menuBarIcon();
// The family of the bundle's font of the ballot boxes U+2610 and U+2611 ("Fonts/TaskBoxes.ttf",
// drawn by its make_task_boxes.py), added to the application's fonts on first use; empty when
// it cannot be. Safe on any thread.
QString taskBoxesFamily();

} // namespace zelk::DesignResources
