// Why an assistant tool cannot be used, beside its logo and name: "Not installed", "Not signed
// in" or "Turned off" in a small capsule; nothing (and no space) while it is ready or not yet
// probed. Main thread only.
#pragma once

#include "assistant/AssistantRunner.h"

#include <QWidget>

namespace zelk {

class AssistantBadge : public QWidget
{
    Q_OBJECT

public:
    explicit AssistantBadge(AssistantStatus status, QWidget *parent = nullptr);

    AssistantStatus status() const { return m_status; }
    void setStatus(AssistantStatus status);
    // The translated text shown, empty when nothing is.
    QString text() const;
    static QString text(AssistantStatus status);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AssistantStatus m_status;
};

} // namespace zelk
