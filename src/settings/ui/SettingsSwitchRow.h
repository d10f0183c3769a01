#pragma once
// A switch row: title, optional subtitle, and a switch at the end. Like the other settings
// controls it shows what its owner passes (setOn); a click anywhere on the row, or Space on the
// switch, only emits toggled(!isOn()). The switch carries the row's key, so automation clicks it.
#include <QAbstractButton>
#include <QWidget>

class QLabel;

class SettingsSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The owner decides; a click does not flip the switch by itself.
    void nextCheckState() override {}
};

class SettingsSwitchRow : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsSwitchRow(const QString &key, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle); // empty hides it
    void setOn(bool on);
    bool isOn() const;

    SettingsSwitch *switchButton() const { return m_switch; }
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }

signals:
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    SettingsSwitch *m_switch = nullptr;
};
