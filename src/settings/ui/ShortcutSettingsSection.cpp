/*
 * Shows a recorder for each prompter shortcut and a reset button, and keeps them in step with the
 * settings provider. Data runs in a circle: a recorder reports a new text, the matching setter on
 * the notifier receives it, and the provider's listener calls apply(), which writes the texts from
 * the settings back into the recorders. Captions and callbacks are installed by retranslate(),
 * which runs once during construction and again on each language change.
 */
#include "settings/ui/ShortcutSettingsSection.h"

#include "core/ui/MaterialIcons.h"
#include "settings/SettingsStore.h"
#include "settings/ui/ShortcutRecorderField.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The values serve as indexes into m_fields and into the labels of retranslate(), so each must lie
// between 0 and 4. The position on screen follows that index, not the order of this list.
constexpr PrompterShortcutField fieldOrder[] = {
    PrompterShortcutField::togglePrompter, PrompterShortcutField::rewindPrompter, PrompterShortcutField::stopPrompter,
    PrompterShortcutField::increasePrompterFont, PrompterShortcutField::decreasePrompterFont};
} // namespace

ShortcutSettingsSection::ShortcutSettingsSection(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("settings-shortcuts-section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    column->addSpacing(16);
    // The recorders start with an empty config; retranslate() below fills in the texts and
    // callbacks. It needs all five to exist, as does apply().
    for (int i = 0; i < 5; ++i) {
        auto *field = new ShortcutRecorderField(ShortcutRecorderConfig(), this);
        m_fields << field;
        column->addWidget(field);
        column->addSpacing(12);
    }
    m_reset = new QPushButton(this);
    m_reset->setObjectName(QStringLiteral("settings-shortcuts-reset"));
    m_reset->setFlat(true);
    m_reset->setIcon(materialIcon(QStringLiteral("restore"), palette().color(QPalette::Highlight), 18));
    connect(m_reset, &QPushButton::clicked, this,
            [this] { m_container.notifier(settingsProvider)->restoreDefaultShortcuts(); });
    column->addWidget(m_reset, 0, Qt::AlignLeft);
    retranslate();
    m_subscription =
        container.listen(settingsProvider, [this](const AppSettings &, const AppSettings &next) { apply(next); });
}

ShortcutRecorderField *ShortcutSettingsSection::field(PrompterShortcutField which) const
{
    // QList::value() gives a null pointer for an index outside the list instead of failing.
    return m_fields.value(int(which));
}

void ShortcutSettingsSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ShortcutSettingsSection::retranslate()
{
    m_description->setText(tr("Customize teleprompter shortcuts. Click a field, then press a key combination."));
    m_reset->setText(tr("Restore defaults"));
    const QStringList labels = {tr("Start / Pause"), tr("Rewind"), tr("Stop"), tr("Increase font size"),
                                tr("Decrease font size")};
    // setConfig() replaces the whole config, so the callbacks have to be supplied again along with
    // the translated texts. A recorder's current text and capture state survive this.
    for (const PrompterShortcutField which : fieldOrder) {
        ShortcutRecorderConfig config;
        config.label = labels[int(which)];
        config.prompt = tr("Press a key…");
        config.reservedMessage = tr("Ctrl + Q/W is reserved by the system");
        config.unusableMessage = tr("This combination can't be used");
        config.inUseMessage = tr("This shortcut is already in use");
        // The clear button of a recorder takes this path as well, with an empty text.
        config.onChanged = [this, which](const QString &text) {
            auto settings = m_container.notifier(settingsProvider);
            switch (which) {
            case PrompterShortcutField::togglePrompter:
                settings->setShortcutTogglePrompter(text);
                break;
            case PrompterShortcutField::rewindPrompter:
                settings->setShortcutRewindPrompter(text);
                break;
            case PrompterShortcutField::stopPrompter:
                settings->setShortcutStopPrompter(text);
                break;
            case PrompterShortcutField::increasePrompterFont:
                settings->setShortcutIncreasePrompterFont(text);
                break;
            case PrompterShortcutField::decreasePrompterFont:
                settings->setShortcutDecreasePrompterFont(text);
                break;
            }
        };
        // Reads the settings when a combination is pressed, not when the config is built, so the
        // check uses the values of that moment.
        config.isAvailable = [this, which](const QString &text) {
            return isShortcutAvailable(m_container.read(settingsProvider), which, text);
        };
        m_fields[int(which)]->setConfig(config);
    }
    apply(m_container.read(settingsProvider));
}

void ShortcutSettingsSection::apply(const AppSettings &settings)
{
    // setCurrentText() doesn't call onChanged, so writing the values back can't set off another
    // change.
    for (const PrompterShortcutField which : fieldOrder)
        m_fields[int(which)]->setCurrentText(prompterShortcutText(settings, which));
}
