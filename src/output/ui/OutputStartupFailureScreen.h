#pragma once
// What the output window shows when the host never acknowledged ready: the message and Retry,
// Close output and Return to output selection.
#include <QWidget>

class QLabel;
class QPushButton;
class CircularProgressIndicator;

class OutputStartupFailureScreen : public QWidget
{
    Q_OBJECT
public:
    explicit OutputStartupFailureScreen(QWidget *parent = nullptr);

    void setState(bool retrying, bool closing);
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *returnButton() const { return m_return; }

signals:
    void retryClicked();
    void closeClicked();
    void returnClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_message;
    QPushButton *m_retry;
    QPushButton *m_close;
    QPushButton *m_return;
    CircularProgressIndicator *m_ring;
    bool m_retrying = false;
};
