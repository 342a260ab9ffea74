// The form of "New meeting": a title, the transcription language, the consent notice, then
// "Prepare a brief" or "Start transcribing". It starts nothing itself: each action hands the
// title as typed to its callback, and Return in the title starts, like the button. The chosen
// language is the owner's: the form shows the code it was given and reports each pick; only the
// languages this computer can transcribe can be picked.
// 360 wide on the field colour. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace zelk {

class PrimaryButton;
class SecondaryButton;
class SurfaceButton;
class ZelkField;

class NewMeetingForm : public QWidget
{
    Q_OBJECT

public:
    struct Language
    {
        QString label;
        QString code;
    };
    // "System" (translated), then Português, English and Español as they are written.
    static QList<Language> languages();

    NewMeetingForm(const QString &language, bool canPrepareBrief, std::function<void(const QString &)> onBrief,
                   std::function<void(const QString &)> onStart, QWidget *parent = nullptr);

    const QString &language() const { return m_language; }
    ZelkField *titleField() const { return m_title; }
    SecondaryButton *briefButton() const { return m_brief; }
    PrimaryButton *startButton() const { return m_start; }
    // The language segments, in the order of languages().
    const QList<SurfaceButton *> &segments() const { return m_segments; }

Q_SIGNALS:
    void languageChosen(const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void choose(const QString &code);
    void follow();

    QString m_language;
    bool m_canPrepareBrief;
    ZelkField *m_title;
    SecondaryButton *m_brief;
    PrimaryButton *m_start;
    QList<SurfaceButton *> m_segments;
};

} // namespace zelk
