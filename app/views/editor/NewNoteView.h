// The screen of the route "newNote": a title, a Markdown body in the live editor (begun, while
// empty, from an installed or a built-in template), the folder it goes to and its tags. Nothing
// is written until the user saves (the button or Ctrl+S); the file is then created off the main
// thread and the note opens in the editor. What was typed and not saved (title, text, folder,
// tags) is kept in the user settings, never in the vault, so that leaving, quitting or a crash
// loses none of it: the next new note opens with it, until it is saved or emptied.
// Main thread only.
#pragma once

#include "views/editor/NoteEditorView.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace zelk {

class AppModel;
class EditorController;
class FormatBar;
class Label;
class PrimaryButton;
class RichEditor;
class SelectMenu;
class TagEditor;
struct VaultItem;

class NewNoteView : public QWidget
{
    Q_OBJECT

public:
    // The built-in templates, in the order of their chips.
    enum class Template { project, meeting, book, idea };
    static constexpr Template templates[] = {Template::project, Template::meeting, Template::book, Template::idea};
    // The chip's text ("Project note", "Meeting", "Book note", "Idea"), translated.
    static QString name(Template kind);
    // Its sections as "## " headings two empty lines apart; the project and the meeting end
    // with an open task line.
    static QString body(Template kind);

    explicit NewNoteView(AppModel *model, QWidget *parent = nullptr);
    ~NewNoteView() override;
    static void registerRoute();

    // The user settings' group holding the unsaved new note.
    static const QString draftKey;

    const QString &folder() const { return m_folder; }
    void setFolder(const QString &folder);
    QString title() const { return m_title->toPlainText(); }
    QString text() const;
    const QStringList &tags() const;

    // Wrapping as the editor's title does, one line all the same.
    TitleField *titleField() const { return m_title; }
    RichEditor *editor() const { return m_editor; }
    SelectMenu *folderMenu() const { return m_folderMenu; }
    TagEditor *tagEditor() const { return m_tags; }
    PrimaryButton *saveButton() const { return m_save; }
    // The hint and the template chips, shown while the body is empty.
    QWidget *starter() const { return m_starter; }
    // The chips in order: the installed templates (once read), then the built-in ones.
    QList<QAbstractButton *> templateChips() const;
    // The installed templates have been read.
    bool hasTemplates() const { return m_hasTemplates; }
    // A save is under way.
    bool isSaving() const { return m_saving; }

    // Creates the note in the folder with the title, text and tags; a failure shows in the
    // error notice and keeps everything typed.
    void save();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Draft
    {
        QString title;
        QString text;
        QString folder;
        QStringList tags;
        bool operator==(const Draft &) const = default;
        bool isEmpty() const { return title.isEmpty() && text.isEmpty() && tags.isEmpty(); }
    };
    Draft current() const;
    // The settings' draft becomes what the screen holds (none when it holds nothing).
    void keepDraft();
    void restoreDraft();
    // Removes the settings' draft while it is still `saved`.
    static void forgetDraft(const Draft &saved);

    void showTemplates(const std::vector<VaultItem> &installed);
    void showCount();

    QPointer<AppModel> m_model;
    EditorController *m_controller;
    FormatBar *m_formatBar;
    Label *m_place;
    TitleField *m_title;
    QWidget *m_starter;
    QWidget *m_chips;
    RichEditor *m_editor;
    Label *m_words;
    SelectMenu *m_folderMenu;
    TagEditor *m_tags;
    PrimaryButton *m_save;
    QString m_folder = QStringLiteral("Inbox");
    bool m_shown = false;
    bool m_hasTemplates = false;
    bool m_saving = false;
    // The draft is followed once the settings' one has been restored.
    bool m_keepsDraft = false;
    QTimer m_draftTimer;
    // What the last successful save wrote.
    std::optional<Draft> m_saved;
};

} // namespace zelk
