/*
 * Connects a column of rows to the settings provider. start() labels and fills the rows and then
 * subscribes, change() sends edits to the notifier, and changeEvent() renews the texts.
 */
#include "settings/ui/SettingsBlock.h"

#include "core/Log.h"
#include "settings/SettingsStore.h"

#include <QEvent>
#include <QVBoxLayout>

SettingsBlock::SettingsBlock(ProviderContainer &container, const QString &key, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(key);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
}

// Not called from the base constructor, where the subclass overrides and rows do not exist yet.
void SettingsBlock::start()
{
    retranslate();
    apply(m_container.read(settingsProvider));
    m_subscription =
        m_container.listen(settingsProvider, [this](const AppSettings &, const AppSettings &next) { apply(next); });
}

void SettingsBlock::change(const std::function<void(SettingsNotifier &)> &setter)
{
    try {
        // Only SettingsWriteError is caught; other exceptions leave change().
        setter(*m_container.notifier(settingsProvider));
    } catch (const SettingsWriteError &error) {
        logWarning(QStringLiteral("Settings could not be saved: %1").arg(QString::fromUtf8(error.what())));
    }
}

void SettingsBlock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
