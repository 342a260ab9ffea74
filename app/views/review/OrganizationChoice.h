// The four ways of organising a vault as the user chooses among them: each method's title and
// one-line description, and the card that shows one with its radio mark. The organization screen
// lists them; so can any screen that lets the user pick a method. Main thread only.
#pragma once

#include "design/PointerButton.h"
#include "vault/Organization.h"

#include <QList>
#include <QString>

class QLabel;

namespace zelk {

class Label;

struct OrganizationMethodInfo
{
    Organization::Method method;
    // Catalog keys.
    const char *title;
    const char *detail;

    QString titleText() const;
    QString detailText() const;

    // zelk, para, ideas, custom, in that order.
    static const QList<OrganizationMethodInfo> &all();
};

// One method as a card 56 high: the radio mark (a ring, filled in the accent when on), the title
// with "Recommended" when asked for, the description; the soft accent behind it when on, else the
// surface. The whole card is the button.
class OrganizationChoice : public Button
{
    Q_OBJECT

public:
    OrganizationChoice(const OrganizationMethodInfo &info, bool isOn, bool recommended, QWidget *parent = nullptr);

    const OrganizationMethodInfo &info() const { return m_info; }
    bool isOn() const { return m_on; }
    void setOn(bool on);
    bool isRecommended() const { return m_recommended; }
    // The fill painted now.
    QColor backgroundColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrganizationMethodInfo m_info;
    bool m_on;
    bool m_recommended;
};

} // namespace zelk
