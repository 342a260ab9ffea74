// The lesson of a built-in guide, the screen of the route guide(id): one page per step with its
// bullets shown one press at a time beside the step's scene, then the exercise, then the done
// page (confetti, the tip, "Try it in Zelk", the next guide). Reaching the done page records
// the guide as finished. Main thread only.
#pragma once

#include "services/Guide.h"

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QShortcut;

namespace zelk {

class AppModel;
class Button;
class GuideSceneView;
class PracticePage;

// The row of segments, one per step plus practice and done, lit up to the current position.
class LessonProgress : public QWidget
{
    Q_OBJECT

public:
    LessonProgress(int segments, QWidget *parent);

    void setPosition(int position);
    int position() const { return m_position; }
    // The segments lit now (follows the 0.25 s animation).
    int litSegments() const;
    QVariantAnimation *animation() { return &m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_segments;
    int m_position = 0;
    qreal m_shown = 0;
    QVariantAnimation m_animation;
};

class GuideLessonContent : public QWidget
{
    Q_OBJECT

public:
    struct Stage
    {
        enum Kind : quint8 { step, practice, done };
        Kind kind = step;
        int index = 0;
        bool operator==(const Stage &) const = default;
    };

    struct Actions
    {
        std::function<void()> finish;
        std::function<void(const QString &id)> openGuide;
        std::function<void()> showAll;
        std::function<void()> tryIt;
    };

    GuideLessonContent(const Guide::Guide &guide, std::optional<Guide::Guide> next, Actions actions, QWidget *parent = nullptr);

    void advance();
    void back();
    Stage stage() const { return m_stage; }
    int revealed() const { return m_revealed; }
    bool practiced() const { return m_practiced; }
    // The blocks of a step shown with `revealed` bullets.
    static QList<Guide::Block> visible(const QList<Guide::Block> &blocks, int revealed);

    Button *continueButton() const { return m_continue; }
    Button *backButton() const { return m_back; }
    LessonProgress *progress() const { return m_progress; }
    QWidget *page() const { return m_page; }
    GuideSceneView *scene() const { return m_scene; }
    PracticePage *practicePage() const { return m_practice; }
    // The page's entrance (fade and slide); idle when motion is reduced.
    QVariantAnimation *pageAnimation() { return &m_pageAnimation; }

private:
    int position() const;
    void showStage(bool newPage);
    QWidget *stepPage(int n);
    void fillBlocks();
    QWidget *practiceContent();
    QWidget *donePage();
    void follow();

    Guide::Guide m_guide;
    QList<Guide::Step> m_steps;
    std::optional<Guide::Guide> m_next;
    Actions m_actions;
    Stage m_stage;
    int m_revealed = 1;
    bool m_practiced = false;

    LessonProgress *m_progress;
    QScrollArea *m_scroll;
    QWidget *m_page = nullptr;
    QWidget *m_footer;
    Button *m_back;
    Button *m_continue;
    QShortcut *m_return;
    GuideSceneView *m_scene = nullptr;
    QWidget *m_blocks = nullptr;
    PracticePage *m_practice = nullptr;
    QVariantAnimation m_pageAnimation;
};

class GuideLessonView : public QWidget
{
    Q_OBJECT

public:
    GuideLessonView(AppModel *model, const QString &id, QWidget *parent = nullptr);
    static void registerRoute();

    // The lesson, or nothing when the id names no guide (the guides list is shown instead).
    GuideLessonContent *content() const { return m_content; }
    void tryIt();

private:
    AppModel *m_model;
    QString m_id;
    GuideLessonContent *m_content = nullptr;
};

} // namespace zelk
