// The content of the floating meeting panel, on its fixed dark palette: the header (the
// meeting's title, the listening bars, "Transcribing", "End", and the model's failure under it),
// the tabs "Transcript" and "Agent", the live transcript or the private talk with the assistant
// (its messages, its proposals with "Yes" and "Not now", its progress), and at the bottom the
// composer with "Suggest" and "Share screen", or the end confirmation. It reads the meeting
// model and calls its operations; its own state is the composer's text, the tab and whether the
// end is being confirmed. A new one is made for every meeting. Main thread only.
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace zelk {

class Label;
class MeetingModel;
class MeetingTranscriptView;
class PanelButton;
class SendButton;

// The composer's field: 1 to 4 lines high, then it scrolls; Return submits, Shift+Return breaks
// the line.
class ComposerField : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ComposerField(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The lines the text takes now, 1 to 4.
    int shownLines() const;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// One proposal of the assistant: its action over "Yes", "Not now" and the skill it would use.
class ProposalCard : public QWidget
{
    Q_OBJECT

public:
    ProposalCard(const QString &action, const QString &skillLine, QWidget *parent = nullptr);
    Label *action() const { return m_action; }
    PanelButton *yes() const { return m_yes; }
    PanelButton *notNow() const { return m_notNow; }
    // Null without a skill.
    Label *skill() const { return m_skill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Label *m_action;
    PanelButton *m_yes;
    PanelButton *m_notNow;
    Label *m_skill = nullptr;
};

class MeetingPanelView : public QWidget
{
    Q_OBJECT

public:
    enum class Tab : quint8 { transcript, agent };

    MeetingPanelView(MeetingModel *meeting, bool isConfirmingEnd, QWidget *parent = nullptr);

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    bool isConfirmingEnd() const { return m_confirming; }
    void setConfirmingEnd(bool confirming);
    QString draft() const;
    // Sends the trimmed draft to the assistant, unless it is blank or the assistant is busy.
    void send();

    Label *title() const { return m_title; }
    Label *transcribing() const { return m_transcribing; }
    // The model's failure, hidden while there is none.
    Label *failure() const { return m_failure; }
    PanelButton *endButton() const { return m_end; }
    PanelButton *tabButton(Tab tab) const { return tab == Tab::agent ? m_agentTab : m_transcriptTab; }
    MeetingTranscriptView *transcript() const { return m_transcript; }
    QScrollArea *conversationArea() const { return m_conversationArea; }
    // The Agent tab's entries as drawn last; null or empty when absent.
    Label *invitation() const { return m_invitation; }
    const QList<Label *> &messages() const { return m_messages; }
    const QList<ProposalCard *> &proposals() const { return m_proposals; }
    Label *progress() const { return m_progress; }
    QWidget *composerCard() const { return m_composerCard; }
    ComposerField *composer() const { return m_composer; }
    PanelButton *suggestChip() const { return m_suggest; }
    PanelButton *shareChip() const { return m_share; }
    SendButton *sendButton() const { return m_send; }
    QWidget *confirmation() const { return m_confirmation; }
    PanelButton *endMeetingButton() const { return m_endMeeting; }
    PanelButton *keepListeningButton() const { return m_keepListening; }

private:
    QWidget *makeHeader();
    QWidget *makeComposer();
    QWidget *makeConfirmation();
    void showTranscript();
    void showConversation();
    void showFailure();
    void followAgent();
    void proposalsChanged();

    QPointer<MeetingModel> m_meeting;
    Tab m_tab = Tab::transcript;
    bool m_confirming = false;
    qsizetype m_proposalCount = 0;

    Label *m_title;
    Label *m_transcribing = nullptr;
    Label *m_failure = nullptr;
    PanelButton *m_end = nullptr;
    PanelButton *m_transcriptTab;
    PanelButton *m_agentTab;
    QStackedWidget *m_content;
    MeetingTranscriptView *m_transcript;
    QScrollArea *m_conversationArea;
    QWidget *m_conversation;
    Label *m_invitation = nullptr;
    QList<Label *> m_messages;
    QList<ProposalCard *> m_proposals;
    Label *m_progress = nullptr;
    QWidget *m_composerCard = nullptr;
    ComposerField *m_composer = nullptr;
    PanelButton *m_suggest = nullptr;
    PanelButton *m_share = nullptr;
    SendButton *m_send = nullptr;
    QWidget *m_confirmation = nullptr;
    PanelButton *m_endMeeting = nullptr;
    PanelButton *m_keepListening = nullptr;
};

} // namespace zelk
