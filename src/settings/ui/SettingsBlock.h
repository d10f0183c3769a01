#pragma once
// Base of the settings blocks that show AppSettings: a column of rows that is refreshed from
// settingsProvider whenever the settings change (whoever changed them) and retranslated on a
// language change. Subclasses build their rows, then call start().
#include "core/Providers.h"
#include "settings/AppSettings.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;
class SettingsNotifier;

class SettingsBlock : public QWidget
{
    Q_OBJECT
public:
    SettingsBlock(ProviderContainer &container, const QString &key, QWidget *parent = nullptr);

protected:
    // Shows the settings in the rows.
    virtual void apply(const AppSettings &settings) = 0;
    virtual void retranslate() = 0;
    // Applies the current settings and the texts, then follows both.
    void start();
    // Calls one setter. A failed write is logged: the setting has changed in memory and the row
    // shows it; the next successful write stores it.
    void change(const std::function<void(SettingsNotifier &)> &setter);
    QVBoxLayout *rows() const { return m_rows; }
    ProviderContainer &container() const { return m_container; }

    void changeEvent(QEvent *event) override;

private:
    ProviderContainer &m_container;
    ProviderSubscription m_subscription;
    QVBoxLayout *m_rows = nullptr;
};
