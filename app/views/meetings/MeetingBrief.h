// The brief of a meeting on the Meetings screen. The card frames a brief on the field colour:
// the "ai" mark and its title, "Prepare again" where an action is given, the content and the
// footnote. The section of an event shows one of three appearances: Ready (the brief prepared
// for exactly this title), Preparing (that brief's run under way) or Offer (the text and
// "Prepare brief"). Only a brief in preparation reads as Preparing: another assistant turn of
// the meeting model does not. The owner hands the model's state in and re-shows on its changes.
// Main thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace zelk {

class Button;
class SecondaryButton;

enum class BriefAppearance { offer, preparing, ready };

// What a brief section shows of the meeting model.
struct BriefState
{
    std::optional<QString> briefTitle;
    std::optional<QString> brief;
    bool isPreparingBrief = false;
    bool canBrief = false;
};

// Ready when the brief was prepared for exactly `title`, Preparing while that brief is being
// prepared, else Offer.
BriefAppearance briefAppearance(const QString &title, const BriefState &state);

class BriefCard : public QWidget
{
    Q_OBJECT

public:
    // "Brief for %1" with a title, else "Brief before the meeting"; "Prepare again" only with
    // `refresh`, enabled while `canBrief`.
    BriefCard(const std::optional<QString> &title, std::function<void()> refresh, bool canBrief, QWidget *content,
              QWidget *parent = nullptr);

    const QString &heading() const { return m_heading; }
    // Null without an action.
    Button *refreshButton() const { return m_refresh; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_heading;
    Button *m_refresh = nullptr;
};

// The brief section of an event; `prepare` asks the meeting model for a brief with the title.
class MeetingBrief : public QWidget
{
    Q_OBJECT

public:
    MeetingBrief(const QString &title, std::function<void(const QString &)> prepare, QWidget *parent = nullptr);

    void show(const BriefState &state);
    BriefAppearance appearance() const { return m_appearance; }
    // The Offer's "Prepare brief", else null.
    SecondaryButton *prepareButton() const { return m_prepare; }
    BriefCard *card() const { return m_card; }

private:
    QString m_title;
    std::function<void(const QString &)> m_prepareBrief;
    BriefAppearance m_appearance = BriefAppearance::offer;
    BriefCard *m_card = nullptr;
    SecondaryButton *m_prepare = nullptr;
};

} // namespace zelk
