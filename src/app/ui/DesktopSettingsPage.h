#pragma once
// The settings as the home shows them: a back button ("Back", or Esc) above the settings
// window view, whose sections hold the rows of the settings.
#include "settings/ui/SettingsWindowView.h"

#include <QWidget>
#include <functional>

class ProviderContainer;
class QToolButton;

class DesktopSettingsPage : public QWidget
{
    Q_OBJECT
public:
    DesktopSettingsPage(ProviderContainer &container, std::function<void()> leave, QWidget *parent = nullptr);

    SettingsWindowView *view() const { return m_view; }
    QToolButton *backButton() const { return m_back; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    std::function<void()> m_leave;
    QToolButton *m_back = nullptr;
    SettingsWindowView *m_view = nullptr;
};
