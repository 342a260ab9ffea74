// The capsule that says why an assistant tool cannot be used: "Not installed", "Not signed in"
// or "Turned off". A tool that is ready or not probed yet shows nothing and takes no space.
#pragma once

#include "assistant/AssistantRunner.h"

#include <QWidget>

namespace zelk {

class AssistantBadge : public QWidget
{
    Q_OBJECT

public:
    explicit AssistantBadge(AssistantStatus status = AssistantStatus::unknown, QWidget *parent = nullptr);

    void setStatus(AssistantStatus status);
    AssistantStatus status() const { return m_status; }
    // The translated text, empty when nothing is shown.
    QString text() const;
    static QString text(AssistantStatus status);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AssistantStatus m_status;
};

} // namespace zelk
