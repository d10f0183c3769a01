#pragma once
// The five prompter shortcuts with their recorders and "Restore defaults"
// ("settings-shortcuts-reset"), always showing the stored values.
#include "core/Providers.h"
#include "settings/PrompterShortcuts.h"

#include <QWidget>

class QLabel;
class QPushButton;
class ShortcutRecorderField;

class ShortcutSettingsSection : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutSettingsSection(ProviderContainer &container, QWidget *parent = nullptr);
    ShortcutRecorderField *field(PrompterShortcutField which) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void apply(const AppSettings &settings);
    void retranslate();

    ProviderContainer &m_container;
    ProviderSubscription m_subscription;
    QLabel *m_description = nullptr;
    QList<ShortcutRecorderField *> m_fields;
    QPushButton *m_reset = nullptr;
};
