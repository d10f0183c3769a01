/*
 * Shows one message bar per page as a child frame that is found again by its object name, so no
 * pointer to it is stored. showAccountMessage() replaces the bar of the page, places the new one
 * and starts its timer; the bar ends by that timer, a click on its action or the next message.
 * currentAccountMessage() reads the text back through the same names.
 */
#include "account/ui/AccountMessages.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
const char *barName = "snack-bar";

// Keeps the bar at the bottom of its page as the page resizes.
class BarPlacer : public QObject
{
public:
    // Child of the bar, so it is destroyed with it and the page stops calling the filter.
    explicit BarPlacer(QFrame *bar) : QObject(bar), m_bar(bar) { bar->parentWidget()->installEventFilter(this); }
    void place()
    {
        QWidget *page = m_bar->parentWidget();
        // A page 400 wide gives a bar of 368, one of 1000 gives 560; below 152 the bar stays at
        // 120.
        const int width = std::min(page->width() - 32, 560);
        m_bar->setFixedWidth(std::max(width, 120));
        m_bar->adjustSize();
        m_bar->move((page->width() - m_bar->width()) / 2, page->height() - m_bar->height() - 16);
        m_bar->raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_bar->parentWidget() && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    QFrame *m_bar;
};
} // namespace

void showAccountMessage(QWidget *page, const QString &text, int durationMs, const QString &actionLabel,
                        std::function<void()> action)
{
    if (!page)
        return;
    // Deleted at once, not later, so a lookup by name cannot meet the old bar.
    if (auto *old = page->findChild<QFrame *>(QString::fromLatin1(barName), Qt::FindDirectChildrenOnly))
        delete old;
    auto *bar = new QFrame(page);
    bar->setObjectName(QString::fromLatin1(barName));
    bar->setStyleSheet(
        QStringLiteral("QFrame#snack-bar { background: #323232; border-radius: 4px; }"
                       "QFrame#snack-bar QLabel { color: white; }"
                       "QFrame#snack-bar QPushButton { color: #8ab4f8; border: none; font-weight: bold; }"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 8, 12);
    auto *label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("snack-bar-text"));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    if (!actionLabel.isEmpty()) {
        auto *button = new QPushButton(actionLabel, bar);
        button->setObjectName(QStringLiteral("snack-bar-action"));
        button->setCursor(Qt::PointingHandCursor);
        QObject::connect(button, &QPushButton::clicked, bar, [bar, action] {
            // Deleted later, because this runs inside the click of a button the bar owns.
            bar->deleteLater();
            if (action)
                action();
        });
        layout->addWidget(button);
    }
    (new BarPlacer(bar))->place();
    bar->show();
    // With the bar as context, the call is dropped if the bar is gone first.
    QTimer::singleShot(durationMs, bar, [bar] { bar->deleteLater(); });
    bar->setProperty("durationMs", durationMs);
}

QString currentAccountMessage(const QWidget *page)
{
    const auto *bar =
        page ? page->findChild<QFrame *>(QString::fromLatin1(barName), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar)
        return QString();
    const auto *label = bar->findChild<QLabel *>(QStringLiteral("snack-bar-text"));
    return label ? label->text() : QString();
}
