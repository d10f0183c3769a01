#pragma once
// The message area of a page: shows a transient bar ("snack-bar") at its bottom for 4 s,
// with an optional action button. Capture the area before any wait, so that the message still
// shows after a dialog has closed or the caller has gone:
//
//   QPointer<MessageArea> messages = MessageArea::of(this);
//   ... co_await something ...
//   if (messages) messages->showMessage(tr("Import Failed: ") + error);
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include <QFrame>
class Timer;
class TimerScheduler;

class MessageArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int displayMs = 4000;

    explicit MessageArea(QWidget *content = nullptr, QWidget *parent = nullptr);
    ~MessageArea() override;

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // Timers for the display time; Qt timers unless a test injects its own.
    void setTimerScheduler(TimerScheduler *timers) { m_timers = timers; }

    // Replaces a bar already shown. stayUntilUsed keeps a bar with an action until it is used,
    // hidden or replaced.
    void showMessage(const QString &text, const QString &actionLabel = QString(), std::function<void()> action = {},
                     bool stayUntilUsed = false, int durationMs = displayMs);
    // Where bars float: sideMargin from the sides (and as wide as that leaves when fillWidth),
    // bottomMargin above the bottom. Defaults: 12, 12, at most 560 px wide.
    void setBarPlacement(int sideMargin, int bottomMargin, bool fillWidth);
    void hideMessage();
    QFrame *currentBar() const { return m_bar; }
    QString currentText() const;

    // The nearest message area around context (its own page's).
    static MessageArea *of(const QWidget *context);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBar();

    QWidget *m_content = nullptr;
    QPointer<QFrame> m_bar;
    TimerScheduler *m_timers = nullptr;
    std::unique_ptr<Timer> m_hideTimer;
    int m_sideMargin = 12;
    int m_bottomMargin = 12;
    bool m_fillWidth = false;
};
