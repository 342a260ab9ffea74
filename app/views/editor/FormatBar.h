// The strip of formatting buttons above a note's text: bold, italic, two headings, list, task,
// a note link and a tag, and on the right the Write/Markdown switch. It keeps no state of its
// own: the buttons act through the screen's EditorController, the switch shows and sets the
// screen's showsMarkdown flag. Main thread only.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QToolButton;

namespace zelk {

class EditorController;

class FormatBar : public QWidget
{
    Q_OBJECT

public:
    explicit FormatBar(EditorController *controller, QWidget *parent = nullptr);

    bool showsMarkdown() const { return m_showsMarkdown; }
    // Shows the flag of the screen; emits nothing.
    void setShowsMarkdown(bool shows);

Q_SIGNALS:
    // The user chose the other half of the switch.
    void showsMarkdownChanged(bool shows);

private:
    QToolButton *tool(const QString &name, const QString &label, QFont::Weight weight, bool italic,
                      const QString &tip, std::function<void()> action);

    QPointer<EditorController> m_controller;
    QButtonGroup *m_switch;
    bool m_showsMarkdown = false;
};

} // namespace zelk
