#pragma once
// Shown over the last frame while the host reports the output unresponsive: the message, Retry
// (asks for a snapshot) and close.
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

class OutputUnresponsiveBanner : public QWidget
{
    Q_OBJECT
public:
    OutputUnresponsiveBanner(std::function<void()> retry, std::function<void()> close, QWidget *parent = nullptr);

    QPushButton *retryButton() const { return m_retry; }
    QToolButton *closeButton() const { return m_close; }
    void retranslate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *m_message;
    QPushButton *m_retry;
    QToolButton *m_close;
};
