#pragma once
// The output window's top bar: the script title, the click-through indicator and, in the
// floating window, the drag handle. In the floating window the whole bar drags the window: a
// press asks the host to move the window with the mouse; where the host starts no drag, the
// bar's own pan moves it, compensated for the moves already made.
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

#include <QLabel>
class OutputDragHandle;

struct OutputTopBarHooks {
    // A press or pan start in the floating window (the controls stay shown meanwhile).
    std::function<void()> prepareDrag;
    std::function<void()> startWindowDrag;
    // The window's move by a pan update's delta, compensation included.
    std::function<void(const QPointF &)> panBy;
    std::function<void()> dragEnded;
    // Moves of the drag handle's keys and menu.
    std::function<void(const QPointF &)> moveBy;
};

class OutputTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit OutputTopBar(OutputTopBarHooks hooks, QWidget *parent = nullptr);

    void setState(const QString &title, bool bodyPassthrough, bool floating);
    OutputDragHandle *dragHandle() const { return m_handle; }
    QWidget *passthroughIndicator() const { return m_passthrough; }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    void retranslate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void arrange();

    OutputTopBarHooks m_hooks;
    QLabel *m_title;
    QLabel *m_passthrough;
    OutputDragHandle *m_handle;
    QWidget *m_gesture;
    bool m_floating = false;
    bool m_pressed = false;
    bool m_panning = false;
    QPointF m_pressPosition;
    QPointF m_lastPosition;
};
