/*
 * Keeps a vector of pages in step with a stacked layout, the last entry being the page on show.
 * Pushing wraps the page in its own MessageArea and hands out the future of a promise kept in the
 * entry; popping removes the entry, shows the one below and only then finishes that promise. Both
 * report the new top through announceTop. The first page cannot be popped, so its promise is
 * finished by the destructor.
 */
#include "core/ui/Navigator.h"

#include "core/ui/MessageArea.h"

#include <QPromise>
#include <QStackedLayout>

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Navigator"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator()
{
    // Pages still open end without a result.
    for (Page &page : m_pages) {
        if (page.promise) {
            page.promise->addResult(QVariant());
            page.promise->finish();
        }
    }
}

QFuture<QVariant> Navigator::push(QWidget *page, const QString &name)
{
    // Shared ownership, because pop copies the whole entry and a QPromise itself cannot be copied.
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    auto *area = new MessageArea(page, this);
    area->setObjectName(name + QStringLiteral("-messenger"));
    m_pages.push_back(Page{page, area, name, {}, promise});
    m_stack->addWidget(area);
    m_stack->setCurrentWidget(area);
    announceTop();
    return promise->future();
}

void Navigator::setPopGuard(QWidget *page, PopGuard guard)
{
    for (Page &entry : m_pages) {
        if (entry.widget == page)
            entry.guard = std::move(guard);
    }
}

bool Navigator::maybePop()
{
    if (!canPop())
        return false;
    // A copy, because the guard may pop its own page, which would destroy the stored function
    // while it is still running.
    const PopGuard guard = m_pages.back().guard;
    if (guard && !guard())
        return false;
    // The guard may have closed the page itself.
    if (!canPop())
        return false;
    pop();
    return true;
}

void Navigator::pop(const QVariant &result)
{
    if (!canPop())
        return;
    // Copied before pop_back, so that the area and the promise can still be reached after the
    // entry is gone.
    Page page = m_pages.back();
    m_pages.pop_back();
    if (page.area) {
        m_stack->removeWidget(page.area);
        page.area->hide();
        // Deferred, since a handler of the page inside this area may be what called pop.
        page.area->deleteLater();
    }
    m_stack->setCurrentWidget(m_pages.back().area);
    if (QWidget *top = topPage())
        top->setFocus();
    announceTop();
    // Finished last: code waiting on the future may navigate again, and must find the stack, the
    // focus and the announced name already settled.
    if (page.promise) {
        page.promise->addResult(result);
        page.promise->finish();
    }
}

bool Navigator::popPage(QWidget *page, const QVariant &result)
{
    // A page covered by another is left alone. The guard is not asked here, unlike in maybePop.
    if (!canPop() || m_pages.back().widget != page)
        return false;
    pop(result);
    return true;
}

QWidget *Navigator::topPage() const
{
    return m_pages.empty() ? nullptr : m_pages.back().widget.data();
}

QString Navigator::topName() const
{
    return m_pages.empty() ? QString() : m_pages.back().name;
}

QStringList Navigator::pageNames() const
{
    QStringList names;
    for (const Page &page : m_pages)
        names << page.name;
    return names;
}

bool Navigator::contains(const QWidget *page) const
{
    for (const Page &entry : m_pages) {
        if (entry.widget == page)
            return true;
    }
    return false;
}

MessageArea *Navigator::messageAreaOf(const QWidget *page) const
{
    for (const Page &entry : m_pages) {
        if (entry.widget == page)
            return entry.area;
    }
    return nullptr;
}

Navigator *Navigator::of(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        // The context itself is skipped, so a nested navigator that passes itself gets the one
        // enclosing it.
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)); navigator && navigator != context)
            return navigator;
    }
    return nullptr;
}

void Navigator::announceTop()
{
    const QString name = topName();
    if (m_observer)
        m_observer(name);
    emit pageChanged(name);
}
