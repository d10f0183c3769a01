#pragma once
// The teleprompter's script view: the script drawn as read, being read, predicted and unread,
// with the gliding highlight, the progress marker and its own scrollbar thumb, mirrored as the
// reader sets it. Its state and decisions live in ScriptViewModel; this widget turns Qt's events
// into the model's gestures (through the inverse mirror) and paints the model.
//
//   DynamicTextView view(container, inputs);   view.resize(1000, 800);
//   connect(&view, &DynamicTextView::tapped, screen, &Screen::toggleControls);
#include "teleprompter/scriptview/ScriptViewModel.h"
#include "teleprompter/scriptview/ui/ScriptViewPainter.h"

#include <QWidget>
#include <memory>

class DynamicTextView : public QWidget
{
    Q_OBJECT
public:
    DynamicTextView(ProviderContainer &container, const ScriptViewInputs &inputs = {}, QWidget *parent = nullptr);
    ~DynamicTextView() override;

    void setInputs(const ScriptViewInputs &inputs) { m_model->setInputs(inputs); }
    ScriptViewModel &model() { return *m_model; }
    // The document progress marker's column and its segments, in widget coordinates.
    QWidget *progressGutter() const { return m_gutter; }
    QRectF progressSegmentRect(int index) const;
    // A view point (unmirrored) on the widget, and back.
    QPointF toWidget(const QPointF &viewPoint) const;
    QPointF toView(const QPointF &widgetPoint) const;

signals:
    // A tap on the script; the screen toggles its controls on it.
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void syncGutter();
    // The rendered reading position as the element's value, for automation.
    void syncElementValue();

    std::unique_ptr<ScriptViewModel> m_model;
    ScriptViewPainter m_painter;
    QWidget *m_gutter = nullptr;
    std::optional<double> m_thumbGrab;
    std::optional<VisualFocusState> m_shownFocus;
    qint64 m_shownTopChar = -1;
};
