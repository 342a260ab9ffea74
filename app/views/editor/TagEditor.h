// The tags of a note being written, as the note editor's details and the new-note screen show
// them: a wrapping row of soft tag chips (a click removes that tag) over the "Add a tag" field
// (Return adds what it holds). It keeps the list it was given and says when the user changed
// it; it writes nothing. Main thread only.
#pragma once

#include <QStringList>
#include <QWidget>

namespace zelk {

class FlowLayout;
class ZelkField;

class TagEditor : public QWidget
{
    Q_OBJECT

public:
    TagEditor(int fieldHeight, QWidget *parent = nullptr);

    const QStringList &tags() const { return m_tags; }
    // From the note (no signal).
    void setTags(const QStringList &tags);
    ZelkField *field() const { return m_field; }
    // The chips' buttons, in order.
    QList<QWidget *> chips() const;

    // `tags` after the entry: "," separates tags; in each, brackets and quotes (which the
    // front matter's list cannot hold) are dropped, then spaces and "#" are trimmed from both
    // ends (inner spaces and letter case stay). A piece left empty, or equal to a tag already
    // there (exactly, case-sensitively), adds nothing.
    static QStringList added(const QStringList &tags, const QString &entered);

    // Adds what the field holds and clears it, whatever it held.
    void addTag();

Q_SIGNALS:
    void tagsEdited(const QStringList &tags);

private:
    void showChips();

    QStringList m_tags;
    QWidget *m_row;
    FlowLayout *m_flow;
    ZelkField *m_field;
};

} // namespace zelk
