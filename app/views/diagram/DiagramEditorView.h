// The screen of one open diagram (the route "diagram", one screen per path): empty until the
// file is read, the problem when it is not a diagram (then it never writes the file), else the
// canvas. It saves 0.7 s after the last change, only over the text it last read or wrote, looks
// at the file every 2 s (reading it only when its stamp changed) and takes an outside change
// when nothing is unsaved; an outside change that meets unsaved work keeps both versions. Reads
// and writes run on a pool thread, one at a time, their results back on the main thread; the
// waits are measured on the canvas's clock. Leaving (closing, a theme rebuild, quitting) stores
// what is being typed and saves at once. Main thread only.
#pragma once

#include "views/diagram/DiagramEditor.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <memory>
#include <optional>

namespace zelk {

class AppModel;
class DiagramCanvas;
class Vault;

class DiagramEditorView : public QStackedWidget
{
    Q_OBJECT

public:
    static constexpr qint64 saveDelayMs = 700;
    static constexpr qint64 checkEveryMs = 2000;
    static constexpr int pollMs = 50;

    DiagramEditorView(AppModel *model, const QString &id, QWidget *parent = nullptr);
    ~DiagramEditorView() override;
    static void registerRoute();
    // Blocks until every read and write asked of these screens has ended (quitting).
    static void waitForWrites();

    const QString &id() const { return m_id; }
    DiagramEditor *editor() const { return m_editor; }
    DiagramCanvas *canvas() const { return m_canvas; }
    const std::optional<QString> &problem() const { return m_problem; }
    bool isLoaded() const { return m_loaded; }
    const QString &fileText() const;
    // True while a read or a write of the file is under way.
    bool isBusy() const;

    // Starts what is due by the clock; a timer calls it every 50 ms.
    void poll();

    // The conflict copy's name: the file's name and " (other version)".
    static QString copyTitle(const QString &id);

    // What happened to one file on the pool thread.
    struct Stamp
    {
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(const Stamp &) const = default;
    };
    static std::optional<Stamp> stampOf(const Vault &vault, const QString &id);
    // Shared with the pool thread's work and its results.
    struct Disk;
    struct Checked;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    // `here`: on this thread, now (quitting).
    void save(bool leaving, bool here = false);
    void apply(const Checked &checked);
    void checkDisk();
    void leave(bool now);

    QPointer<AppModel> m_model;
    QString m_id;
    DiagramEditor *m_editor;
    DiagramCanvas *m_canvas;
    std::optional<QString> m_problem;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_left = false;
    std::shared_ptr<Disk> m_disk;
    std::optional<QDateTime> m_saveDue;
    std::optional<QDateTime> m_checkDue;
    QTimer m_poll;
};

} // namespace zelk
