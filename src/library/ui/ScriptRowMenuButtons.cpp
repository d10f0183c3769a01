/*
 * Keeps a pool of unpainted buttons lined up with the rows on screen, so that a press on one
 * reaches the handler of its row. Model signals, scrolling and widget events all end in refresh(),
 * which queues a single place() for the event loop. place() walks down from the top of the
 * viewport, reuses or creates buttons, and records each row under its button's slot number, which
 * the click handler looks up later.
 */
#include "library/ui/ScriptRowMenuButtons.h"

#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {
// The delegate draws the dots; this button only stands for them.
class UnpaintedButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *) override {}
};
} // namespace

ScriptRowMenuButtons::ScriptRowMenuButtons(QListView *list, QWidget *host, Row row, QObject *parent)
    : QObject(parent), m_list(list), m_host(host), m_row(std::move(row))
{
    // The signals are taken from the model set at this moment, so the list needs its model before
    // this object is built.
    QAbstractItemModel *model = m_list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { refresh(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { refresh(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { refresh(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { refresh(); });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refresh(); });
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

void ScriptRowMenuButtons::setActive(bool active)
{
    m_active = active;
    refresh();
}

bool ScriptRowMenuButtons::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        refresh();
        break;
    default:
        break;
    }
    return false;
}

void ScriptRowMenuButtons::refresh()
{
    // A burst of changes, such as a reset followed by a scroll, shares one queued pass.
    if (m_placementPending)
        return;
    m_placementPending = true;
    // After the view has laid its rows out.
    QTimer::singleShot(0, this, [this] { place(); });
}

void ScriptRowMenuButtons::place()
{
    m_placementPending = false;
    m_rows.clear();
    QWidget *viewport = m_list->viewport();
    int used = 0;
    if (m_active && m_list->isVisible() && m_list->model()) {
        const QRect area = viewport->rect();
        for (QModelIndex index = m_list->indexAt(QPoint(1, 1)); index.isValid();
             index = index.sibling(index.row() + 1, 0)) {
            const QRect rowRect = m_list->visualRect(index);
            if (rowRect.top() > area.bottom())
                break;
            const QRect dots = m_row.buttonRect(rowRect);
            // Dots cut by the viewport's edge get no button, but the walk goes on, since a
            // half-scrolled first row can be followed by full ones.
            if (!area.contains(dots))
                continue;
            if (used == m_buttons.size()) {
                auto *button = new UnpaintedButton(m_host);
                button->setAttribute(Qt::WA_TransparentForMouseEvents);
                button->setFocusPolicy(Qt::NoFocus);
                // A button serves different rows as the list scrolls, so the handler captures the
                // slot, not the row. If that row has been removed since, its persistent index is
                // invalid and the press is dropped.
                const int slot = used;
                connect(button, &QAbstractButton::clicked, this, [this, slot] {
                    if (slot < m_rows.size() && m_rows.at(slot).isValid())
                        m_row.press(m_rows.at(slot));
                });
                m_buttons.append(button);
            }
            QAbstractButton *button = m_buttons.at(used++);
            button->setGeometry(QRect(viewport->mapTo(m_host, dots.topLeft()), dots.size()));
            button->setAccessibleName(m_row.name(index));
            button->raise();
            button->show();
            m_rows.append(QPersistentModelIndex(index));
        }
    }
    // With 8 buttons from an earlier pass and 5 rows now, slots 5 to 7 are hidden and kept for
    // reuse.
    for (int i = used; i < m_buttons.size(); ++i)
        m_buttons.at(i)->hide();
}
