/*
 * Draws the small animated pictures beside the steps of a guide. A table gives each guide a list
 * of scenes with mascot poses, and at() picks the entry for a step. GuideSceneView is a fixed-size
 * card that places a mascot, collects time, focus and labels into SceneInputs and passes them to
 * one drawing function per kind of scene. Those functions keep no state: they compute each frame
 * from the inputs, mostly by running the time through ramp(). moving() tells which scenes go on
 * for good and which stop once their entrance has played.
 */
#include "views/guides/GuideScenes.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/Motion.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "vault/Bucket.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace zelk {

// The index in a list is the step number, so the order here must follow the guide's steps. An id
// that matches none of the tests gets the last list.
QList<GuideSceneEntry> GuideScene::all(const QString &guideID)
{
    using P = Mascot::Pose;
    if (guideID == QLatin1String("zelk-method"))
        return {{{idea}, P::idea}, {{places}, P::happy}, {noteAt(2), P::think}, {{filing}, P::hello}, {rowsOf(QStringLiteral("archive")), P::happy}};
    if (guideID == QLatin1String("para"))
        return {{{filing}, P::hello}, {{folders}, P::happy}, {{messy}, P::think}, {{questions}, P::think}, {{cycle}, P::idea}};
    if (guideID == QLatin1String("capture"))
        return {{{idea}, P::idea}, {noteAt(0), P::hello}, {{inboxPile}, P::happy}, {{filing}, P::think}};
    if (guideID == QLatin1String("weekly-review"))
        return {{{ring}, P::hello}, {{filing}, P::happy}, {rowsOf(QStringLiteral("folder")), P::think},
                {rowsOf(QStringLiteral("areas")), P::think}, {{picks}, P::idea}};
    return {{{shrink}, P::think}, {noteAt(0), P::hello}, {noteAt(1), P::think}, {noteAt(2), P::idea}, {{shrink}, P::happy}};
}

// Negative steps and steps past the end are both covered: "capture" has four entries, so its step
// 4 gets the plain note.
GuideSceneEntry GuideScene::at(const QString &guideID, int step)
{
    const QList<GuideSceneEntry> list = all(guideID);
    if (step >= 0 && step < list.size())
        return list[step];
    // A step the table does not know: a plain note, nothing to highlight.
    return {noteAt(0), Mascot::Pose::hello};
}

// Eases from 0 to 1 with a flat start and end: 0.25 gives about 0.16 and 0.5 gives 0.5. The clamp
// lets scenes write ramp((t - delay) / duration) and get 0 before the delay and 1 after the end.
double GuideSceneView::ramp(double u)
{
    const double c = std::clamp(u, 0.0, 1.0);
    return c * c * (3 - 2 * c);
}

namespace {

using S = GuideSceneView;

struct BucketTile
{
    Bucket bucket;
    const char *icon;
};

// The index is shared: tile(), bucketName() and the focus of the folders and questions scenes all
// count in this order, and the filing scene uses the first three.
constexpr BucketTile buckets[4] = {{Bucket::projects, "folder"}, {Bucket::areas, "areas"}, {Bucket::resources, "resources"}, {Bucket::archive, "archive"}};

QString bucketName(int i)
{
    return Catalog::lookup(buckets[i].bucket.rawValue());
}

QColor faint()
{
    QColor c = Theme::ink3.color();
    c.setAlphaF(0.35);
    return c;
}

// Multiplies the colour's alpha instead of replacing it, so an already faint colour fades from its
// own level.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

// Without a focus this is false for each index. Scenes therefore test `focus` separately before
// they dim the rest.
bool lit(const SceneInputs &in, int i)
{
    return in.focus && *in.focus == i;
}

void capsule(QPainter &p, const QRectF &r, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(Shapes::capsule(r));
}

void highlight(QPainter &p, const QRectF &r, qreal radius, bool on)
{
    if (on)
        Shapes::strokeInside(p, r, radius, Theme::accent(), 2);
    else
        Shapes::strokeInside(p, r, radius, Theme::line.color(), 1);
}

// A soft shadow under a rounded shape: two faint layers below it stand for the blur.
void shadow(QPainter &p, const QRectF &r, qreal radius, double alpha, qreal dy)
{
    // The layers grow by 3, 1.5 and 0 px and each carries a third of the alpha, so they add up
    // under the shape and thin out at the rim. With alpha 0.08 each layer has alpha 7 of 255.
    for (int k = 0; k < 3; ++k) {
        const qreal grow = 1.5 * (2 - k);
        Shapes::fill(p, r.translated(0, dy).adjusted(-grow, -grow, grow, grow), radius + grow, QColor(0, 0, 0, qRound(255 * alpha / 3)));
    }
}

qreal paperHeight(int lines)
{
    return 22 + 5 * lines + 6 * (lines - 1);
}

// A small sheet centred on the painter's origin.
void paper(QPainter &p, int lines, qreal width)
{
    const qreal h = paperHeight(lines);
    const QRectF sheet(-width / 2, -h / 2, width, h);
    shadow(p, sheet, 8, 0.10, 2);
    Shapes::fill(p, sheet, 8, Theme::panel);
    for (int j = 0; j < lines; ++j) {
        // The last line is cut to 60%, like the end of a paragraph.
        const qreal w = (width - 22) * (j == lines - 1 ? 0.6 : 1.0);
        capsule(p, QRectF(sheet.left() + 11, sheet.top() + 11 + j * 11, w, 5), faint());
    }
}

// Moves the origin first, so the sheet turns and scales about its own centre. The opacity
// multiplies the painter's current one, and save and restore keep all of it from the next drawing.
void paperAt(QPainter &p, QPointF centre, int lines, qreal width, qreal angle = 0, qreal scale = 1, qreal opacity = 1)
{
    if (opacity <= 0)
        return;
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.scale(scale, scale);
    p.setOpacity(p.opacity() * opacity);
    paper(p, lines, width);
    p.restore();
}

void text(QPainter &p, const QRectF &r, const QString &s, const QFont &font, const QColor &color, int align = Qt::AlignCenter)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, align, s);
}

// A tile card of 104 × 76 centred on `centre`.
void tile(QPainter &p, QPointF centre, int bucket, bool on, qreal scale = 1, qreal opacity = 1)
{
    if (opacity <= 0)
        return;
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    p.setOpacity(p.opacity() * opacity);
    const QRectF card(-52, -38, 104, 76);
    Shapes::fill(p, card, 12, Theme::panel);
    highlight(p, card, 12, on);
    const QFont font = Theme::font(12, QFont::Medium);
    const qreal nameHeight = QFontMetricsF(font).height();
    // The icon (24), a gap of 6 and the name are centred as one block, so the name starts 30 px
    // below the icon's top.
    const qreal top = -(24 + 6 + nameHeight) / 2;
    Icon::paint(p, QString::fromLatin1(buckets[bucket].icon), QRectF(-12, top, 24, 24), on ? Theme::accent() : Theme::ink2.color());
    text(p, QRectF(-52, top + 30, 104, nameHeight), bucketName(bucket), font, Theme::ink.color());
    p.restore();
}

// A column of items of `heights`, `spacing` apart, centred on `centre`: the items' centres.
QList<QPointF> column(QPointF centre, const QList<qreal> &heights, qreal spacing)
{
    // The maximum keeps an empty list from counting a negative gap. For three heights of 52 with
    // spacing 10 the total is 176, and the centres lie at -62, 0 and +62 from the middle.
    qreal total = spacing * std::max<qsizetype>(0, heights.size() - 1);
    for (qreal h : heights)
        total += h;
    QList<QPointF> out;
    qreal y = centre.y() - total / 2;
    for (qreal h : heights) {
        out.append({centre.x(), y + h / 2});
        y += h + spacing;
    }
    return out;
}

// Three rows fade in 0.18 s apart, each over 0.4 s. They sit left of and above the centre, away
// from the corner that holds the mascot.
void rowsScene(QPainter &p, QPointF c, const QString &icon, const SceneInputs &in)
{
    const QList<QPointF> at = column(c + QPointF(-30, -20), {52, 52, 52}, 10);
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.setOpacity(S::ramp((in.t - 0.18 * i) / 0.4));
        const QRectF r(at[i].x() - 120, at[i].y() - 26, 240, 52);
        Shapes::fill(p, r, 11, Theme::panel);
        Icon::paint(p, icon, QRectF(r.left() + 14, r.center().y() - 9, 18, 18), Theme::ink2.color());
        capsule(p, QRectF(r.left() + 42, r.center().y() - 3, i == 2 ? 92 : 128, 6), faint());
        // The third row's amber dot keeps pulsing by 22% either way, between about 8.6 and 13.4
        // px. When resting it stays at 11.
        const qreal scale = i == 2 && !in.resting ? 1 + 0.22 * std::sin(4 * in.t) : 1;
        const qreal d = 11 * scale;
        p.setPen(Qt::NoPen);
        p.setBrush(i == 2 ? Theme::amber.color() : Theme::green.color());
        p.drawEllipse(QPointF(r.right() - 14 - 5.5, r.center().y()), d / 2, d / 2);
        p.restore();
    }
}

// Layer 0 is a plain note, layer 1 makes the second and fifth lines thicker and darker, and layer
// 2 also fades in a summary. The change runs from 0.4 s to 0.8 s.
void noteScene(QPainter &p, QPointF c, int layer, const SceneInputs &in)
{
    const double x = S::ramp((in.t - 0.4) / 0.4);
    const double e = layer < 1 ? 0 : x;
    const bool summary = layer >= 2;
    QList<qreal> heights;
    for (int j = 0; j < 6; ++j)
        heights.append(j == 1 || j == 4 ? 6 + 3 * e : 6);
    // Five gaps of 9 between the six lines. The card's height follows the growing lines: without a
    // summary it goes from 81 + 40 to 87 + 40 px.
    qreal inner = 9 * 5;
    for (qreal h : heights)
        inner += h;
    // Bar height 34 plus 15 px of space, the same step that `y` takes below. The room is there
    // from the first frame; only the summary's opacity changes.
    if (summary)
        inner += 34 + 6 + 9;
    const QRectF card(c.x() - 24 - 110, c.y() - 18 - (inner + 40) / 2, 220, inner + 40);
    shadow(p, card, 12, 0.08, 3);
    Shapes::fill(p, card, 12, Theme::panel);
    qreal y = card.top() + 20;
    if (summary) {
        p.save();
        p.setOpacity(x);
        p.fillRect(QRectF(card.left() + 20, y, 3, 34), Theme::accent());
        capsule(p, QRectF(card.left() + 31, y + 7, 150, 7), Theme::accent());
        capsule(p, QRectF(card.left() + 31, y + 20, 96, 7), Theme::accent());
        p.restore();
        y += 34 + 6 + 9;
    }
    for (int j = 0; j < 6; ++j) {
        const bool strong = j == 1 || j == 4;
        const QColor color = strong ? withAlpha(Theme::ink.color(), 0.35 + 0.65 * e) : faint();
        capsule(p, QRectF(card.left() + 20, y, j == 5 ? 110 : 180, heights[j]), color);
        y += heights[j] + 9;
    }
}

void foldersScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    const QPointF origin = c + QPointF(-20, -24);
    for (int i = 0; i < 4; ++i) {
        const double progress = S::ramp((in.t - 0.16 * i) / 0.4);
        const bool on = lit(in, i);
        // Tiles grow from 60% to full size as they appear, and the focused one goes to 108%. With
        // a focus set, the others stop at 45% opacity.
        const qreal scale = (0.6 + 0.4 * progress) * (on ? 1.08 : 1);
        const qreal opacity = on || !in.focus ? progress : progress * 0.45;
        // Even indexes go left and the first two go on top. Tiles of 104 × 76 at ±58 and ±44 leave
        // gaps of 12 px both ways.
        const QPointF centre = origin + QPointF(i % 2 == 0 ? -58 : 58, i < 2 ? -44 : 44);
        tile(p, centre, i, on, scale, opacity);
    }
}

// One box per label, so the stack's height follows the list, and no labels means nothing is drawn.
// Moving the origin to the box first makes the focused one grow about its own centre.
void placesScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    QList<qreal> heights(in.labels.size(), 46);
    const QList<QPointF> at = column(c + QPointF(-30, 0), heights, 7);
    for (int i = 0; i < in.labels.size(); ++i) {
        const bool on = lit(in, i);
        p.save();
        p.setOpacity(S::ramp((in.t - 0.14 * i) / 0.4) * (in.focus && !on ? 0.5 : 1));
        p.translate(at[i]);
        if (on)
            p.scale(1.05, 1.05);
        const QRectF r(-105, -23, 210, 46);
        Shapes::fill(p, r, 10, Theme::panel);
        highlight(p, r, 10, on);
        text(p, r, in.labels[i], Theme::font(13, QFont::Medium), Theme::ink.color());
        p.restore();
    }
}

void messyScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    struct Spot { qreal x, y, angle; };
    constexpr Spot spots[4] = {{-50, -30, -14}, {36, -44, 11}, {-14, 16, 7}, {52, 22, -9}};
    // The mess is held for one second, then tidied over 0.9 s.
    const double s = S::ramp((in.t - 1) / 0.9);
    for (int i = 0; i < 4; ++i) {
        const Spot &spot = spots[i];
        // Blends each sheet from its scattered spot to a straight column at x = -20 with a step of
        // 50 px. Halfway, the first sheet is at (-35, -65) with its tilt down from -14° to -7°.
        paperAt(p, c + QPointF(spot.x * (1 - s) - 20 * s, spot.y * (1 - s) + (50 * i - 100) * s), 2, 120, spot.angle * (1 - s));
    }
}

// Four rows that appear 0.14 s apart; with a focus set, the others are drawn at half opacity.
void questionsScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    const QList<QPointF> at = column(c + QPointF(-30, 0), {48, 48, 48, 48}, 8);
    for (int i = 0; i < 4; ++i) {
        const bool on = lit(in, i);
        p.save();
        p.setOpacity(S::ramp((in.t - 0.14 * i) / 0.4) * (in.focus && !on ? 0.5 : 1));
        const QRectF r(at[i].x() - 110, at[i].y() - 24, 220, 48);
        Shapes::fill(p, r, 10, Theme::panel);
        highlight(p, r, 10, on);
        const QRectF badge(r.left() + 10, r.center().y() - 15, 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(on ? Theme::accent() : Theme::surface().color());
        p.drawEllipse(badge);
        text(p, badge, QStringLiteral("?"), Theme::font(18, QFont::DemiBold), on ? QColor(Qt::white) : Theme::ink2.color());
        Icon::paint(p, QString::fromLatin1(buckets[i].icon), QRectF(badge.right() + 10, r.center().y() - 9, 18, 18),
                    on ? Theme::accent() : Theme::ink2.color());
        // 38 px past the badge is a gap of 10, the 18 px icon and another gap of 10.
        text(p, QRectF(badge.right() + 38, r.top(), 140, r.height()), bucketName(i), Theme::font(13, QFont::Medium), Theme::ink.color(),
             Qt::AlignVCenter | Qt::AlignLeft);
        p.restore();
    }
}

// Halves away from zero, as the drawings count them.
int roundHalfAway(double v)
{
    return int(std::round(v));
}

void cycleScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    // Indexes into `buckets`: resources, projects, archive, from left to right.
    constexpr int order[3] = {2, 0, 3};
    // A round has three phases of 1.5 s. In the first two the sheet waits, then slides to the next
    // tile between 0.35 and 0.85 of the phase; in the third it stays on the last tile before the
    // round restarts. At t = 1.2 the value is 0.8, which gives ramp(0.9) and a position of about
    // 0.97.
    const double a = std::fmod(in.t / 1.5, 3.0);
    const double k = std::trunc(a);
    double position = k <= 1 ? k + S::ramp((a - k - 0.35) * 2) : 2;
    if (in.resting)
        position = 2;
    // Rounding moves the highlight when the sheet is halfway between two tiles. This local hides
    // the lit() helper, as the scene ignores the focus.
    const int lit = roundHalfAway(position);
    const QList<QPointF> at = column(c + QPointF(0, -24), {76, paperHeight(2)}, 14);
    for (int j = 0; j < 3; ++j)
        tile(p, at[0] + QPointF(112 * (j - 1), 0), order[j], j == lit, 0.86);
    paperAt(p, at[1] + QPointF(112 * (position - 1), 0), 2, 64);
}

void ideaScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    for (int i = 0; i < 4; ++i) {
        // The four sheets start a quarter turn apart and circle the large mascot at half a radian
        // per second, so one lap takes about 12.6 s.
        const double theta = std::numbers::pi * i / 2 + in.t / 2;
        paperAt(p, c + QPointF(140 * std::cos(theta), 104 * std::sin(theta)), 2, 62, 8 * std::sin(theta), 0.85,
                S::ramp((in.t - 0.2 * i) / 0.4));
    }
}

void inboxPileScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    struct Spot { qreal x, y, angle; };
    constexpr Spot spots[5] = {{-50, 18, -9}, {40, 14, 8}, {-8, -6, -4}, {52, -22, 13}, {-60, -24, 6}};
    const QPointF origin = c + QPointF(-20, -8);
    // The drawing is 208 px high: the pile's centre lies 85 px below its top, and the tray, 46 px
    // high, sits at its bottom.
    const QPointF pile = origin + QPointF(0, -(208 / 2.0) + 85);
    const QPointF trayCentre = origin + QPointF(0, 208 / 2.0 - 23);
    for (int i = 0; i < 5; ++i) {
        // A sheet starts every 0.45 s and falls 220 px in half a second while it fades in, so the
        // fifth lands at 2.3 s.
        const double s = S::ramp((in.t - 0.45 * i) * 2);
        paperAt(p, pile + QPointF(spots[i].x, spots[i].y - 220 * (1 - s)), 2, 96, spots[i].angle, 1, s);
    }
    // The tray is painted after the sheets, so it covers the ones that reach down to it.
    const QRectF tray(trayCentre.x() - 90, trayCentre.y() - 23, 180, 46);
    Shapes::fill(p, tray, 12, Theme::panel);
    Shapes::strokeInside(p, tray, 12, withAlpha(Theme::accent(), 0.5), 1.5);
    const QFont font = Theme::font(13, QFont::Medium);
    const qreal labelWidth = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Inbox"));
    const qreal left = tray.center().x() - (18 + 8 + labelWidth) / 2;
    Icon::paint(p, QStringLiteral("inbox"), QRectF(left, tray.center().y() - 9, 18, 18), Theme::accent());
    text(p, QRectF(left + 26, tray.top(), labelWidth + 2, tray.height()), QStringLiteral("Inbox"), font, Theme::ink.color(),
         Qt::AlignVCenter | Qt::AlignLeft);
}

void filingScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    // Each drawer has a turn of 1.3 s, and after the third the round starts again. The sheet waits
    // for the first 15% of its turn and arrives at 90%.
    const double a = std::fmod(in.t / 1.3, 3.0);
    const int target = int(std::trunc(a));
    const double progress = in.resting ? 1 : S::ramp((a - target - 0.15) / 0.75);
    const QPointF centre = c + QPointF(-14, -14);
    // The row: pile (76) + 56 + drawers (64) = 196 wide.
    const QPointF pile = centre + QPointF(-98 + 38, 0);
    paperAt(p, pile, 3, 76, -5);
    paperAt(p, pile, 3, 76, 4);
    const QList<QPointF> drawers = column(centre + QPointF(98 - 32, 0), {60, 60, 60}, 10);
    for (int j = 0; j < 3; ++j) {
        const bool on = j == target;
        const QRectF r(drawers[j].x() - 32, drawers[j].y() - 30, 64, 60);
        Shapes::fill(p, r, 11, Theme::panel);
        Shapes::strokeInside(p, r, 11, on ? Theme::accent() : Theme::line.color(), 1);
        Icon::paint(p, QString::fromLatin1(buckets[j].icon), QRectF(r.center() - QPointF(11, 11), QSizeF(22, 22)),
                    on ? Theme::accent() : Theme::ink2.color());
    }
    // The sheet travels from x = -66 to 64, close to the drawers' centre at 66, and 70 px is one
    // drawer plus its gap. It shrinks to 60% and fades over the last fifth of the way, so at rest,
    // with progress 1, it is not drawn.
    paperAt(p, centre + QPointF(130 * progress - 66, 70 * (target - 1) * progress), 2, 58, 0, 1 - 0.4 * progress,
            1 - S::ramp((progress - 0.8) / 0.2));
}

void ringScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    // The arc and the number share one progress, from 0.2 s to 2.6 s. Halfway, at 1.4 s, the ring
    // is half full and reads 10.
    const double progress = S::ramp((in.t - 0.2) / 2.4);
    const QPointF centre = c + QPointF(-24, -22);
    const QRectF circle(centre.x() - 85, centre.y() - 85, 170, 170);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 18, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(circle);
    if (progress > 0) {
        p.setPen(QPen(Theme::accent(), 18, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(circle, 90 * 16, -qRound(progress * 360 * 16));
    }
    const QFont big = Theme::font(44, QFont::DemiBold);
    const QFont small = Theme::font(13, QFont::Medium);
    const qreal bh = QFontMetricsF(big).height();
    const qreal sh = QFontMetricsF(small).height();
    const qreal top = centre.y() - (bh + sh) / 2;
    text(p, QRectF(circle.left(), top, 170, bh), QString::number(roundHalfAway(progress * 20)), big, Theme::ink.color());
    text(p, QRectF(circle.left(), top + bh, 170, sh), QStringLiteral("min"), small, Theme::ink2.color());
}

void picksScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    const QList<QPointF> at = column(c + QPointF(-30, -20), {56, 56, 56}, 12);
    for (int i = 0; i < 3; ++i) {
        // The ticks follow one another 0.4 s apart and take 0.3 s each, so the last is done at 1.4
        // s. The disc grows from the middle of its circle while the check mark fades in.
        const double progress = S::ramp((in.t - 0.3 - 0.4 * i) / 0.3);
        const QRectF r(at[i].x() - 110, at[i].y() - 28, 220, 56);
        Shapes::fill(p, r, 12, Theme::panel);
        const QRectF box(r.left() + 16, r.center().y() - 13, 26, 26);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::line.color(), 1.5));
        p.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
        if (progress > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::accent());
            p.drawEllipse(box.center(), 13 * progress, 13 * progress);
            p.save();
            p.setOpacity(progress);
            Icon::paint(p, QStringLiteral("check"), QRectF(box.center() - QPointF(6.5, 6.5), QSizeF(13, 13)), Qt::white);
            p.restore();
        }
        capsule(p, QRectF(box.right() + 12, r.center().y() - 3.5, 120, 7), faint());
    }
}

void shrinkScene(QPainter &p, QPointF c, const SceneInputs &in)
{
    const double x = S::ramp((in.t - 0.7) / 1.1);
    // One accent line of 8, six lines of 6 and six gaps of 8 make 92 px. The card keeps this
    // height while the six grey lines fade out, leaving the accent line in its place.
    const qreal inner = 8 + 6 * 6 + 6 * 8;
    const QRectF card(c.x() - 24 - 112, c.y() - 22 - (inner + 44) / 2, 224, inner + 44);
    shadow(p, card, 12, 0.08, 3);
    Shapes::fill(p, card, 12, Theme::panel);
    qreal y = card.top() + 22;
    for (int j = 0; j < 7; ++j) {
        if (j == 3) {
            capsule(p, QRectF(card.left() + 22, y, 180, 8), Theme::accent());
            y += 8 + 8;
            continue;
        }
        capsule(p, QRectF(card.left() + 22, y, j % 2 ? 156 : 180, 6), withAlpha(faint(), 1 - x));
        y += 6 + 8;
    }
}

} // namespace

// Takes all it needs from the arguments. The scene functions get the card's centre but not its
// size, as they draw at fixed pixel sizes and do not scale with the card.
void GuideSceneView::paint(QPainter &painter, const GuideScene &scene, const QRectF &card, const SceneInputs &in)
{
    const QPointF c = card.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (scene.kind) {
    case GuideScene::rows: rowsScene(painter, c, scene.icon, in); break;
    case GuideScene::note: noteScene(painter, c, scene.layer, in); break;
    case GuideScene::folders: foldersScene(painter, c, in); break;
    case GuideScene::places: placesScene(painter, c, in); break;
    case GuideScene::messy: messyScene(painter, c, in); break;
    case GuideScene::questions: questionsScene(painter, c, in); break;
    case GuideScene::cycle: cycleScene(painter, c, in); break;
    case GuideScene::idea: ideaScene(painter, c, in); break;
    case GuideScene::inboxPile: inboxPileScene(painter, c, in); break;
    case GuideScene::filing: filingScene(painter, c, in); break;
    case GuideScene::ring: ringScene(painter, c, in); break;
    case GuideScene::picks: picksScene(painter, c, in); break;
    case GuideScene::shrink: shrinkScene(painter, c, in); break;
    }
    painter.restore();
}

GuideSceneView::GuideSceneView(const GuideScene &scene, Mascot::Pose pose, std::optional<int> focus, const QStringList &labels,
                               QWidget *parent)
    : AnimatedWidget(parent), m_scene(scene), m_pose(pose), m_focus(focus), m_labels(labels)
{
    setObjectName(QStringLiteral("GuideSceneView"));
    // The size has to be fixed before the mascot is placed, because width() and height() are read
    // for its position.
    setFixedSize(cardSize);
    setAccessibleName(QString());
    // The idea scene puts a large mascot in the middle for the sheets to circle; the other scenes
    // get a small one 10 px from the bottom right corner. Both let the mouse through to the card.
    if (scene.kind == GuideScene::idea) {
        m_large = new Mascot(pose, 150, this);
        m_large->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_large->move((width() - 150) / 2, (height() - 150) / 2);
    } else {
        m_corner = new Mascot(pose, 72, this);
        m_corner->setObjectName(QStringLiteral("cornerMascot"));
        m_corner->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_corner->move(width() - 72 - 10, height() - 72 - 10);
    }
}

// Sets which item of the scene is highlighted. It has nothing to do with keyboard focus, though it
// hides QWidget::setFocus().
void GuideSceneView::setFocus(std::optional<int> focus)
{
    m_focus = focus;
    update();
}

// With a fixed time `resting` stays false even under reduced motion, so the scene shows exactly
// the moment asked for.
SceneInputs GuideSceneView::inputs() const
{
    return {time(), m_focus, m_labels, m_pose, !fixedTime() && Motion::reduced()};
}

// The four listed kinds have a part that depends on time without end: a pulsing dot, a round that
// repeats or an orbit. A new looping scene must be added here, or it stops after 2.7 s.
bool GuideSceneView::moving(double t) const
{
    switch (m_scene.kind) {
    case GuideScene::rows:
    case GuideScene::cycle:
    case GuideScene::idea:
    case GuideScene::filing:
        return true;
    default:
        // Every entrance has played by 2.6 s (the ring's is the last).
        return t <= 2.7;
    }
}

void GuideSceneView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath clip = Shapes::roundedRect(rect(), 16);
    // The clip comes before the drawing, so sheets that fall in from above or drift past the edge
    // are cut at the rounded border.
    painter.setClipPath(clip);
    painter.fillPath(clip, Theme::accentSoft().color());
    paint(painter, m_scene, rect(), inputs());
}

} // namespace zelk
