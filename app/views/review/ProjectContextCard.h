// A project's context card: the summary the AI reads first (the first line of the folder's
// Context note), "Write it" or "Edit" for that note, and the AI job that proposes it: a
// spinner while queued or running, "Review" while its proposals wait, else "Ask the AI"; a
// failed job's message in amber. Stores nothing but the folder; it follows the model's jobs
// and proposals. Main thread only.
#pragma once

#include "design/PageElements.h"
#include "vault/Note.h"

#include <QWidget>

class QHBoxLayout;

namespace zelk {

class AppModel;
class ElidedLabel;

class ProjectContextCard : public Card
{
    Q_OBJECT

public:
    static constexpr int summaryLimit = 200;

    ProjectContextCard(AppModel *model, const FolderNode &folder, QWidget *parent = nullptr);

    // The job's prompt for a project of this name.
    static QString prompt(const QString &name);
    const FolderNode &folder() const { return m_folder; }

private:
    // The job control and the failure line, from the model's jobs and proposals.
    void showJob();

    AppModel *m_model;
    FolderNode m_folder;
    QHBoxLayout *m_header;
    QWidget *m_job = nullptr;
    ElidedLabel *m_failure;
};

} // namespace zelk
