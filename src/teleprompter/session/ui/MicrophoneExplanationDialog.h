#pragma once
// Tells the speaker why the app asks for the microphone before the system is asked.
// "Continue" accepts; "Not now" and every other way of closing rejects.
#include <QDialog>
#include <QFuture>

class QLabel;
class QPushButton;

class MicrophoneExplanationDialog : public QDialog
{
public:
    MicrophoneExplanationDialog(const QString &purpose, QWidget *parent = nullptr);

    QPushButton *continueButton() const { return m_continue; }
    QPushButton *notNowButton() const { return m_notNow; }
    QString bodyText() const;

    // Shows the dialog window-modal over parent; true only for "Continue".
    static QFuture<bool> ask(QWidget *parent, const QString &purpose);

private:
    QLabel *m_body;
    QPushButton *m_notNow;
    QPushButton *m_continue;
};
