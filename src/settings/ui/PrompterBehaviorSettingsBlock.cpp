/*
 * Builds the rows for mirroring, screen and window behaviour and the floating output window, and
 * links them to the stored settings. The rows do not hold the truth: a user action calls a
 * notifier setter through change(), and apply() then sets the controls from the new settings.
 * Values cross the row boundary as strings, so the mirror mode and the opacity are converted in
 * both directions. The switches pass no state of their own; their handlers work from the stored
 * value.
 */
#include "settings/ui/PrompterBehaviorSettingsBlock.h"

#include "settings/SettingsStore.h"
#include "settings/TextMirrorMode.h"
#include "settings/ui/SettingsChoiceRow.h"
#include "settings/ui/SettingsGroup.h"
#include "settings/ui/SettingsSwitchRow.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PrompterBehaviorSettingsBlock::PrompterBehaviorSettingsBlock(ProviderContainer &container, QWidget *parent)
    : SettingsBlock(container, u"settings-prompter-block"_s, parent)
{
    // Each segment pairs the value reported by changed() with an icon name. The values must be
    // names that parseTextMirrorMode() accepts and textMirrorModeName() returns, or picks and
    // display drift apart.
    m_mirror = new SettingsChoiceRow(
        u"settings-prompter-mirror-mode"_s,
        {{u"off"_s, u"flip"_s}, {u"horizontal"_s, u"swap_horiz"_s}, {u"vertical"_s, u"swap_vert"_s}}, this);
    connect(m_mirror, &SettingsChoiceRow::changed, this, [this](const QString &name) {
        // A name that does not parse falls back to off, so the setter gets a valid mode in every
        // case.
        const TextMirrorMode mode = parseTextMirrorMode(name).value_or(TextMirrorMode::off);
        change([&](SettingsNotifier &s) { s.setTextMirrorMode(mode); });
    });
    rows()->addWidget(m_mirror);

    m_keepScreenOn = new SettingsSwitchRow(u"settings-prompter-keep-screen-on"_s, this);
    // The handler ignores the switch's new position and asks the notifier to toggle, so the result
    // depends on the stored setting and not on what the widget shows.
    connect(m_keepScreenOn, &SettingsSwitchRow::toggled, this,
            [this] { change([](SettingsNotifier &s) { s.toggleKeepScreenOnWhileListening(); }); });
    rows()->addWidget(m_keepScreenOn);

    m_alwaysOnTop = new SettingsSwitchRow(u"settings-main-window-always-on-top"_s, this);
    connect(m_alwaysOnTop, &SettingsSwitchRow::toggled, this,
            [this] { change([](SettingsNotifier &s) { s.toggleMainWindowAlwaysOnTop(); }); });
    rows()->addWidget(m_alwaysOnTop);

    m_outputGroup = new SettingsGroup(u"settings-prompter-floating-output-group"_s, this);
    // Replaces the group's own margins of 0 above and 20 below, adding 12 above to set it apart
    // from the switches.
    m_outputGroup->layout()->setContentsMargins(0, 12, 0, 20);
    // Created without a parent; addRow() below hands the row to the group, which then owns it.
    m_opacity = new SettingsChoiceRow(u"settings-floating-output-background-opacity"_s,
                                      {{u"100"_s, {}}, {u"80"_s, {}}, {u"60"_s, {}}, {u"40"_s, {}}});
    // These labels are a number and a percent sign, for example "80" becomes "80%", so they are
    // set once here and not in retranslate().
    for (const QString &percent : {u"100"_s, u"80"_s, u"60"_s, u"40"_s})
        m_opacity->setSegmentLabel(percent, percent + u"%"_s);
    connect(m_opacity, &SettingsChoiceRow::changed, this, [this](const QString &percent) {
        // The segment values are plain digits, so the conversion succeeds; text that is not a
        // number would give 0.
        change([&](SettingsNotifier &s) { s.setFloatingPrompterBackgroundOpacityPercent(percent.toLongLong()); });
    });
    m_outputGroup->addRow(m_opacity);
    m_passthrough = new SettingsSwitchRow(u"settings-floating-output-body-passthrough"_s);
    connect(m_passthrough, &SettingsSwitchRow::toggled, this, [this] {
        // This setter takes the wanted value, so the current one is read and negated: stored false
        // writes true. The explicit this-> is needed because the constructor's container parameter
        // hides the accessor of the same name.
        const bool enabled = this->container().read(settingsProvider).floatingOutputBodyPassthrough;
        change([&](SettingsNotifier &s) { s.setFloatingOutputBodyPassthrough(!enabled); });
    });
    m_outputGroup->addRow(m_passthrough);
    rows()->addWidget(m_outputGroup);
    // Every row has to exist by now, since start() fills and labels them all.
    start();
}

void PrompterBehaviorSettingsBlock::apply(const AppSettings &settings)
{
    m_mirror->setSelected(textMirrorModeName(settings.textMirrorMode));
    m_keepScreenOn->setOn(settings.keepScreenOnWhileListening);
    m_alwaysOnTop->setOn(settings.mainWindowAlwaysOnTop);
    // The number becomes text to match a segment: 80 gives "80" and checks that button, while 70
    // would check none.
    m_opacity->setSelected(QString::number(settings.floatingPrompterBackgroundOpacityPercent));
    m_passthrough->setOn(settings.floatingOutputBodyPassthrough);
}

void PrompterBehaviorSettingsBlock::retranslate()
{
    m_mirror->setLabel(tr("Mirror Mode"));
    m_mirror->setDescription(tr("Flip the script for a teleprompter glass. Camera previews stay unflipped."));
    m_mirror->setSegmentLabel(u"off"_s, tr("Normal"));
    m_mirror->setSegmentLabel(u"horizontal"_s, tr("Horizontal"));
    m_mirror->setSegmentLabel(u"vertical"_s, tr("Vertical"));
    m_keepScreenOn->setTitle(tr("Keep screen on while listening"));
    m_keepScreenOn->setSubtitle(tr("Prevent the screen from sleeping during listening"));
    m_alwaysOnTop->setTitle(tr("Keep main window on top"));
    m_alwaysOnTop->setSubtitle(tr("Keep the prompter window above other windows, including full-screen apps"));
    m_outputGroup->setTitle(tr("Output Window"));
    m_opacity->setLabel(tr("Floating Window Background"));
    m_opacity->setDescription(tr("Applies to the floating output window only; external displays always use an "
                                 "opaque background."));
    m_passthrough->setTitle(tr("Click-through body on output window"));
    m_passthrough->setSubtitle(tr("Clicks on the text body fall through to windows below; the top and bottom "
                                  "toolbars stay draggable and clickable"));
}
