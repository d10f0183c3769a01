#pragma once
// An indeterminate circular progress indicator: a rotating arc in the accent colour.
#include <QWidget>

class QVariantAnimation;

class CircularProgressIndicator : public QWidget
{
public:
    explicit CircularProgressIndicator(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(36, 36); }
    // The arc's line width (4 unless set).
    void setStrokeWidth(double width)
    {
        m_stroke = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_animation;
    double m_phase = 0;
    double m_stroke = 4;
};
