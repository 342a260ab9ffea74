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
    // Hidden while it says nothing, so a layout gives it no place.
    void fit();

    AssistantStatus m_status;
};

} // namespace zelk
