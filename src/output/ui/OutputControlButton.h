#pragma once
// A square icon button of the output window's controls (48 x 48, icon 24): the label is its
// tooltip and accessible name; without an action it is disabled. Emphasized buttons are filled
// tonal; destructive ones draw in the accent with an accent overlay while pressed, hovered or
// focused.
#include <QAbstractButton>
#include <functional>
#include <optional>

class OutputControlButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit OutputControlButton(QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_icon; }
    void setLabel(const QString &label);
    QString label() const { return toolTip(); }
    // None disables the button.
    void setAction(std::function<void()> action);
    void setEmphasized(bool emphasized);
    void setDestructive(bool destructive);
    void setSelected(std::optional<bool> selected);
    bool isEmphasized() const { return m_emphasized; }
    bool isDestructive() const { return m_destructive; }

    QSize sizeHint() const override { return QSize(48, 48); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    std::function<void()> m_action;
    bool m_emphasized = false;
    bool m_destructive = false;
};
