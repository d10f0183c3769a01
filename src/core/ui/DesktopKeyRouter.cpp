#include "core/ui/DesktopKeyRouter.h"

#include "core/ui/DesktopShortcutScope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQueue>
#include <QWidget>

DesktopKeyRouter &DesktopKeyRouter::ensureInstalled()
{
    static DesktopKeyRouter *router = [] {
        auto *created = new DesktopKeyRouter;
        created->setParent(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    return *router;
}

namespace {
bool hasCommandModifier(const QKeyEvent *event)
{
    return event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
}

// With nothing focused, the first visible scope of the window, outermost first.
KeyRoutingScope *visibleScopeIn(QWidget *window)
{
    QQueue<QWidget *> queue;
    queue.enqueue(window);
    while (!queue.isEmpty()) {
        QWidget *widget = queue.dequeue();
        for (QObject *object : widget->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow() || !child->isVisible())
                continue;
            if (auto *scope = qobject_cast<KeyRoutingScope *>(child))
                return scope;
            queue.enqueue(child);
        }
    }
    return nullptr;
}
} // namespace

bool DesktopKeyRouter::routeScopes(QKeyEvent *event, QWidget *focus)
{
    bool sawScope = false;
    for (QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *scope = qobject_cast<KeyRoutingScope *>(w)) {
            sawScope = true;
            if (scope->handleScopedKey(event, focus))
                return true;
        }
    }
    if (!sawScope && focus && focus->isWindow()) {
        // Nothing inside the window has the focus: the window's shown scope takes the key.
        if (KeyRoutingScope *scope = visibleScopeIn(focus)) {
            for (QWidget *w = scope; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
                if (auto *inner = qobject_cast<KeyRoutingScope *>(w); inner && inner->handleScopedKey(event, nullptr))
                    return true;
            }
        }
    }
    return false;
}

bool DesktopKeyRouter::route(QKeyEvent *event, QWidget *receiver)
{
    if (hasCommandModifier(event) && m_menu && m_menu->runMenuKey(event, receiver))
        return true;
    return routeScopes(event, receiver);
}

bool DesktopKeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    // Our own delivery below passes through untouched, along every parent Qt offers it to.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || event == m_delivering)
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    // A field recording a key combination takes every key itself.
    if (receiver->property("capturesAllKeys").toBool())
        return false;
    if (route(key, receiver))
        return true;
    // Deliver it now, to learn whether anyone took it.
    const QEvent *outer = m_delivering;
    m_delivering = event;
    QPointer<QWidget> target = receiver;
    qApp->notify(receiver, event);
    m_delivering = outer;
    if (!key->isAccepted() && !hasCommandModifier(key) && m_menu && target && target->window() == m_menu->menuWindow())
        m_menu->runMenuKey(key, target);
    key->accept();
    return true;
}
