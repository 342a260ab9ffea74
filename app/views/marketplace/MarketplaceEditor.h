// The marketplace's inline form for a skill or note template: its name, what it is for and its
// body, edited on a working copy taken once when the form opens. The form writes nothing: Save
// hands the copy to whoever opened it, Cancel drops it. Kind and id never change. Main thread only.
#pragma once

#include "services/VaultItems.h"

#include <QWidget>

class QPlainTextEdit;

namespace zelk {

class PrimaryButton;
class SecondaryButton;
class ZelkField;

class MarketplaceEditor : public QWidget
{
    Q_OBJECT

public:
    explicit MarketplaceEditor(const VaultItem &item, QWidget *parent = nullptr);

    // The working copy as the fields hold it now.
    const VaultItem &item() const { return m_item; }
    // A name with text other than spaces and tabs, and a body that is not empty (spaces count).
    static bool canSave(const VaultItem &item);

    ZelkField *nameField() const { return m_name; }
    ZelkField *summaryField() const { return m_summary; }
    QPlainTextEdit *bodyEditor() const { return m_body; }
    PrimaryButton *saveButton() const { return m_save; }
    SecondaryButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void saved(const VaultItem &item);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    VaultItem m_item;
    ZelkField *m_name;
    ZelkField *m_summary;
    QPlainTextEdit *m_body;
    PrimaryButton *m_save;
    SecondaryButton *m_cancel;
};

} // namespace zelk
