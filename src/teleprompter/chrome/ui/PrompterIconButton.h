#pragma once
// The icon button of the prompter's bars: a Material icon on a round 48 px face, its text as
// tooltip and accessible name. Disabled it draws its icon at 35 % opacity; selected or tonal it
// sits on a translucent filled face.
#include <QAbstractButton>
#include <QColor>

class PrompterIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    PrompterIconButton(const QString &objectName, QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    void setIconColor(const QColor &color);
    void setTonal(bool tonal);
    bool isTonal() const { return m_tonal; }
    void setSelectedLook(bool selected);
    bool isSelectedLook() const { return m_selected; }
    // Tooltip and accessible name.
    void setLabel(const QString &label);
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    // The button side and icon size (48 and 24 by default).
    void setMetrics(int side, int iconSize);

    static constexpr double disabledOpacity = 0.35;

    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_iconName;
    QColor m_iconColor = Qt::white;
    std::function<void()> m_action;
    bool m_tonal = false;
    bool m_selected = false;
    bool m_hovered = false;
    int m_side = 48;
    int m_iconSize = 24;
};
