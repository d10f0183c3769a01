#pragma once
// The base of the settings' tappable rows (navigation rows, the account rows): clicked() on a
// click, Enter or Space while tappable.
#include <QFrame>

// A row that reacts to a click when it is tappable.
class TappableSettingsRow : public QFrame
{
    Q_OBJECT
public:
    explicit TappableSettingsRow(QWidget *parent = nullptr);
    void setTappable(bool tappable);
    bool isTappable() const { return m_tappable; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_tappable = false;
};
