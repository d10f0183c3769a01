/*
 * Ties an engine's root widget to a host view through a link object that is stored as a child of
 * the engine and found again by searching those children. The first attach creates the link and
 * later ones reuse it. The root is placed when the view is set and when the engine reports a new
 * root, and is resized whenever the view is.
 */
#include "core/ui/UiEngineView.h"

#include "core/UiEngine.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {
// Lives as the engine's child: keeps the root filling the view, and places a root the entry sets
// later.
class UiEngineViewLink : public QObject
{
public:
    explicit UiEngineViewLink(UiEngine &engine) : QObject(&engine), m_engine(engine)
    {
        connect(&engine, &UiEngine::rootChanged, this, [this] { place(); });
    }

    QWidget *view() const { return m_view; }

    void setView(QWidget *view)
    {
        // The old view must stop reporting its resizes, or it would go on dictating the root's
        // size.
        if (m_view && m_view != view)
            m_view->removeEventFilter(this);
        m_view = view;
        if (view)
            view->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Resize) {
            if (QWidget *root = uiEngineRootWidget(m_engine))
                root->setGeometry(m_view->rect());
        }
        // The event is only observed; the view still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        QWidget *root = uiEngineRootWidget(m_engine);
        if (!root)
            return;
        // Reached for a null view and also for one deleted meanwhile, as m_view then reads null. A
        // parentless widget is a window of its own, so the root is hidden.
        if (!m_view) {
            root->hide();
            root->setParent(nullptr);
            return;
        }
        root->setParent(m_view);
        root->setGeometry(m_view->rect());
        // Changing the parent hides a widget, so it has to be shown again.
        root->show();
    }

    UiEngine &m_engine;
    QPointer<QWidget> m_view;
};

UiEngineViewLink *linkOf(const UiEngine &engine)
{
    for (QObject *child : engine.children()) {
        // The link class has no Q_OBJECT macro, so qobject_cast cannot be used on it.
        if (auto *link = dynamic_cast<UiEngineViewLink *>(child))
            return link;
    }
    return nullptr;
}
} // namespace

void attachUiEngineView(UiEngine &engine, QWidget *view)
{
    UiEngineViewLink *link = linkOf(engine);
    if (!link)
        link = new UiEngineViewLink(engine);
    link->setView(view);
}

QWidget *uiEngineView(const UiEngine &engine)
{
    const UiEngineViewLink *link = linkOf(engine);
    return link ? link->view() : nullptr;
}

QWidget *uiEngineRootWidget(const UiEngine &engine)
{
    return qobject_cast<QWidget *>(engine.root());
}
