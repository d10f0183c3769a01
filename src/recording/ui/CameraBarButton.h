#pragma once
// A round icon button of the camera control bar: a tooltip, a tap action (none means
// disabled), an optional touch-down action, primary (larger) and destructive (red) forms, an
// optional explicit size, all multiplied by the bar's scale; and a face drawn in place of the icon
// (the record button's REC and time).
//
//   auto *stop = new CameraBarButton(bar);
//   stop->setIconName(u"stop"_s);
//   stop->setActions([this] { stop(); }, [] { qDebug() << "down"; });
//   stop->setDestructive(true);
#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

class CameraBarButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr double primarySize = 46;
    static constexpr double regularSize = 44;

    explicit CameraBarButton(QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    // A small text under the icon ("15s").
    void setCaption(const QString &caption);
    // Tap action, touch-down action; no tap action disables the button.
    void setActions(std::function<void()> onTap, std::function<void()> onTouchDown = {});
    void setPrimary(bool primary);
    void setDestructive(bool destructive);
    bool isDestructive() const { return m_destructive; }
    // The icon's colour in place of the bar's foreground (red for an armed stop).
    void setIconColor(std::optional<QColor> color);
    // The icon drawn at 38 % even when enabled (an action the screen does not offer).
    void setIconDimmed(bool dimmed);
    void setExplicitSize(std::optional<double> size);
    void setScale(double scale);
    // Draws the face in place of icon and caption (the record button's REC and time).
    void setFacePainter(std::function<void(QPainter &painter, const QRectF &face)> painter);

    // Diameter at the current scale.
    double diameter() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSize();

    QString m_iconName;
    QString m_caption;
    std::function<void()> m_onTap;
    std::function<void()> m_onTouchDown;
    std::function<void(QPainter &, const QRectF &)> m_facePainter;
    std::optional<QColor> m_iconColor;
    std::optional<double> m_explicitSize;
    double m_scale = 1.0;
    bool m_primary = false;
    bool m_destructive = false;
    bool m_iconDimmed = false;
};
