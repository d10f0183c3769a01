/*
 * Lays one content widget out without margins and floats at most one visible bar over it. The bar
 * is a child of the area but stays out of its layout, so showing it does not shift the content;
 * instead placeBar computes its geometry on show, on resize and when the placement changes.
 * Showing a message first clears the previous one through hideMessage, the same route that the
 * action button and the display timer take. m_bar is the single record of what is showing.
 */
#include "core/ui/MessageArea.h"

#include "core/Timers.h"
#include "core/ui/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
TimerScheduler &defaultTimers()
{
    static QtTimerScheduler timers;
    return timers;
}
} // namespace

MessageArea::MessageArea(QWidget *content, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContent(content);
}

MessageArea::~MessageArea() = default;

void MessageArea::setContent(QWidget *content)
{
    // The old content is deleted only once control is back in the event loop, so one of its own
    // handlers may ask for the replacement.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        layout()->addWidget(content);
    // A newly added child is stacked above its older siblings and would cover a bar that is
    // showing.
    if (m_bar)
        m_bar->raise();
}

void MessageArea::showMessage(const QString &text, const QString &actionLabel, std::function<void()> action,
                              bool stayUntilUsed, int durationMs)
{
    hideMessage();
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("snack-bar"));
    bar->setAutoFillBackground(true);
    // Inverse surface colours, as message bars usually have. A style sheet of the bar's own: the
    // app's style sheet colours labels and buttons and would win over a palette (text drawn in the
    // bar's own colour, unreadable).
    const AppTheme *theme = appThemeOf(this);
    const AppColorScheme colors = theme ? theme->colors : colorSchemeOf(this);
    const QString barColor = colors.text.name();
    const QString textColor = colors.background.name();
    bar->setStyleSheet(QStringLiteral("QFrame#snack-bar { background-color: %1; border: none; border-radius: 4px; }"
                                      "QFrame#snack-bar QLabel { color: %2; background: transparent; }"
                                      "QFrame#snack-bar QPushButton { color: %2; background: transparent;"
                                      " border: none; font-weight: bold; padding: 4px 8px; }")
                           .arg(barColor, textColor));
    bar->setFrameShape(QFrame::NoFrame);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 10, 10);
    auto *label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("snack-bar-text"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    if (!actionLabel.isEmpty()) {
        auto *button = new QPushButton(actionLabel, bar);
        button->setObjectName(QStringLiteral("snack-bar-action"));
        button->setFlat(true);
        // The bar goes before the action runs, so a message shown by the action itself is not
        // hidden again.
        connect(button, &QPushButton::clicked, this, [this, action] {
            hideMessage();
            if (action)
                action();
        });
        row->addWidget(button);
    }
    m_bar = bar;
    placeBar();
    bar->show();
    bar->raise();
    // Without a button the user has nothing to use, so stayUntilUsed is ignored and the bar is
    // timed like any other.
    if (stayUntilUsed && !actionLabel.isEmpty())
        return;
    TimerScheduler &timers = m_timers ? *m_timers : defaultTimers();
    // The callback may fire after the area is gone; the guarded pointer then turns it into a
    // no-op.
    QPointer<MessageArea> self(this);
    m_hideTimer = timers.singleShot(durationMs, [self] {
        if (self)
            self->hideMessage();
    });
}

void MessageArea::hideMessage()
{
    m_hideTimer.reset();
    if (m_bar) {
        m_bar->hide();
        // This can run inside the click of the bar's own button, so deletion waits for the event
        // loop. Clearing m_bar at once makes currentBar and currentText report no bar from here
        // on.
        m_bar->deleteLater();
        m_bar = nullptr;
    }
}

QString MessageArea::currentText() const
{
    if (!m_bar)
        return QString();
    const auto *label = m_bar->findChild<QLabel *>(QStringLiteral("snack-bar-text"));
    return label ? label->text() : QString();
}

MessageArea *MessageArea::of(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        // The search starts at context itself, so an area passed in is its own answer.
        if (auto *area = qobject_cast<MessageArea *>(const_cast<QWidget *>(w)))
            return area;
    }
    return nullptr;
}

void MessageArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

void MessageArea::setBarPlacement(int sideMargin, int bottomMargin, bool fillWidth)
{
    m_sideMargin = sideMargin;
    m_bottomMargin = bottomMargin;
    m_fillWidth = fillWidth;
    placeBar();
}

void MessageArea::placeBar()
{
    if (!m_bar)
        return;
    const int available = width() - 2 * m_sideMargin;
    // With the default margins, an area 1000 wide leaves 976, capped to 560, so the bar starts at
    // x = 220; one 400 wide gives a bar of 376 at x = 12. The floor of 120 holds even where the
    // margins leave less. The width is fixed before adjustSize because the height of the wrapped
    // label depends on it.
    m_bar->setFixedWidth(qMax(m_fillWidth ? available : qMin(available, 560), 120));
    m_bar->adjustSize();
    m_bar->move((this->width() - m_bar->width()) / 2, height() - m_bar->height() - m_bottomMargin);
}
