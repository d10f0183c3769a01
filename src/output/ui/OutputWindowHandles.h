#pragma once
// The floating output window's handles: the drag handle in the top bar (arrow keys nudge the
// window 10 points, Space or Return opens a menu of moves) and the resize handle in the bottom
// right corner (dragging resizes; arrow keys change the width or height by 10 points; Space or
// Return opens a menu of resizes). Both offer their entries to assistive technology as actions.
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include <QMenu>

struct WindowAdjustEntry {
    QString label;
    QPointF offset;
};

// A pop-up menu under the handle, one 48-point item per entry in order; picking one runs action
// with its offset while the handle still exists; dismissing does nothing.
QMenu *showWindowAdjustMenu(QWidget *handle, const QList<WindowAdjustEntry> &entries,
                            std::function<void(const QPointF &offset)> action);

// A handle with a menu of window adjustments: its entries, their action and the activate action.
class OutputWindowHandle : public QWidget
{
    Q_OBJECT
public:
    OutputWindowHandle(std::function<void(const QPointF &)> adjust, QWidget *parent = nullptr);

    virtual QList<WindowAdjustEntry> entries() const = 0;
    virtual QString hint() const = 0;
    // The accessible name.
    virtual QString title() const = 0;
    void adjust(const QPointF &offset);
    QMenu *openMenu();
    QMenu *menu() const { return m_menu; }
    // The accessible name and description in the current language.
    void retranslate();

protected:
    void changeEvent(QEvent *event) override;

    std::function<void(const QPointF &)> m_adjust;
    QPointer<QMenu> m_menu;
};

class OutputDragHandle : public OutputWindowHandle
{
    Q_OBJECT
public:
    explicit OutputDragHandle(std::function<void(const QPointF &)> move, QWidget *parent = nullptr);

    QList<WindowAdjustEntry> entries() const override;
    QString hint() const override;
    QString title() const override;
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class FloatingResizeHandle : public OutputWindowHandle
{
    Q_OBJECT
public:
    // dragging(true) at the start of a drag, dragging(false) at its end or cancel.
    FloatingResizeHandle(std::function<void(const QPointF &)> resize, std::function<void(bool dragging)> dragging,
                         QWidget *parent = nullptr);

    QList<WindowAdjustEntry> entries() const override;
    QString hint() const override;
    QString title() const override;
    QSize sizeHint() const override { return QSize(38, 38); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(bool)> m_dragging;
    std::optional<QPointF> m_last;
};
