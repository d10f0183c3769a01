#pragma once
// The library rows' dots buttons as assistive technology meets them. The row delegate paints the
// buttons, and a list view offers nothing it paints to the accessibility tree; so one unpainted
// button lies over the dots of each row on screen. Mouse events pass through it to the list (which
// keeps the hover, tooltip, click and long press); its accessible name is the row's "More controls:
// <title>", and pressing it, as a screen reader does, opens the row's menu.
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QListView;
class QWidget;

class ScriptRowMenuButtons : public QObject
{
public:
    struct Row {
        std::function<QString(const QModelIndex &index)> name;
        std::function<QRect(const QRect &rowRect)> buttonRect; // in the viewport, from the row's
        std::function<void(const QModelIndex &index)> press;
    };

    // The buttons are children of host, an ancestor of list.
    ScriptRowMenuButtons(QListView *list, QWidget *host, Row row, QObject *parent = nullptr);

    // Off: no buttons (the compact list has no dots).
    void setActive(bool active);
    // Places and names the buttons again once the events queued now have run (the view changes
    // them by itself: rows, scrolling, size; call it when the names change otherwise).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QListView *m_list;
    QWidget *m_host;
    Row m_row;
    bool m_active = true;
    bool m_placementPending = false;
    QList<QAbstractButton *> m_buttons;
    QList<QPersistentModelIndex> m_rows; // the row each button stands for
};
