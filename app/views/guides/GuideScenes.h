// The illustration beside every step of a lesson: which of thirteen drawings a step shows with
// which mascot pose, and the 400 × 340 card that plays it. Every drawing is a pure function of
// the time, the focus, the labels and the pose; the card redraws on the frame timer while
// something moves and stands still with a fixed time or reduced motion. Main thread only.
#pragma once

#include "design/Mascot.h"
#include "views/guides/LessonConfetti.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QPainter;

namespace zelk {

struct GuideSceneEntry;

struct GuideScene
{
    enum Kind : quint8 { rows, note, folders, places, messy, questions, cycle, idea, inboxPile, filing, ring, picks, shrink };

    GuideScene(Kind kind = idea, const QString &icon = {}, int layer = 0) : kind(kind), icon(icon), layer(layer) {}

    Kind kind;
    // Only for `rows`.
    QString icon;
    // Only for `note`.
    int layer;

    static GuideScene rowsOf(const QString &icon) { return {rows, icon, 0}; }
    static GuideScene noteAt(int layer) { return {note, {}, layer}; }
    bool operator==(const GuideScene &) const = default;

    // One entry per step of the guide; any id but the first four gets the layered-summary list.
    static QList<GuideSceneEntry> all(const QString &guideID);
    // The entry of a step; a neutral one past the list's end.
    static GuideSceneEntry at(const QString &guideID, int step);
};

// A step's scene and the pose of its mascot.
struct GuideSceneEntry
{
    GuideScene scene;
    Mascot::Pose pose;
    bool operator==(const GuideSceneEntry &other) const { return scene == other.scene && pose == other.pose; }
};

// What a drawing depends on besides the scene.
struct SceneInputs
{
    double t = 0;
    std::optional<int> focus;
    QStringList labels;
    Mascot::Pose pose;
    // Reduced motion without a fixed time: the repeating motions take their resting values.
    bool resting = false;
};

class GuideSceneView : public AnimatedWidget
{
    Q_OBJECT

public:
    static constexpr QSize cardSize{400, 340};

    GuideSceneView(const GuideScene &scene, Mascot::Pose pose, std::optional<int> focus, const QStringList &labels,
                   QWidget *parent = nullptr);

    const GuideScene &scene() const { return m_scene; }
    std::optional<int> focus() const { return m_focus; }
    void setFocus(std::optional<int> focus);
    Mascot *cornerMascot() const { return m_corner; }
    SceneInputs inputs() const;

    // Paints the drawing of `scene` around the centre of `card` (the mascot aside).
    static void paint(QPainter &painter, const GuideScene &scene, const QRectF &card, const SceneInputs &in);
    // The smooth ramp: 0 up to u = 0, 1 from u = 1.
    static double ramp(double u);

protected:
    bool moving(double t) const override;
    double restingTime() const override { return 100; }
    void paintEvent(QPaintEvent *event) override;

private:
    GuideScene m_scene;
    Mascot::Pose m_pose;
    std::optional<int> m_focus;
    QStringList m_labels;
    Mascot *m_corner = nullptr;
    Mascot *m_large = nullptr;
};

} // namespace zelk
