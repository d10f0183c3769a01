/*
 * Builds a theme choice and a language drop-down and ties both to the stored settings. A pick
 * travels from the row's changed signal through change() to a setter on the notifier, and the
 * resulting settings come back through apply(). The codes given to the rows are the values passed
 * to the setters, while retranslate() supplies the texts the user reads.
 */
#include "settings/ui/GeneralSettingsBlock.h"

#include "settings/SettingsLabels.h"
#include "settings/SettingsStore.h"
#include "settings/ui/SettingsChoiceRow.h"
#include "settings/ui/SettingsDropdownRow.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

GeneralSettingsBlock::GeneralSettingsBlock(ProviderContainer &container, QWidget *parent)
    : SettingsBlock(container, u"settings-appearance-block"_s, parent)
{
    m_theme = new SettingsChoiceRow(u"settings-appearance-theme-mode"_s,
                                    {{u"system"_s, {}}, {u"light"_s, {}}, {u"dark"_s, {}}}, this);
    connect(m_theme, &SettingsChoiceRow::changed, this,
            [this](const QString &mode) { change([&](SettingsNotifier &s) { s.setThemeMode(mode); }); });
    rows()->addWidget(m_theme);
    rows()->addSpacing(12);
    m_language = new SettingsDropdownRow(u"settings-appearance-app-language"_s,
                                         {u"system"_s, u"zh-CN"_s, u"zh-Hant"_s, u"en-US"_s, u"ja-JP"_s}, this);
    connect(m_language, &SettingsDropdownRow::changed, this,
            [this](const QString &code) { change([&](SettingsNotifier &s) { s.setAppLanguage(code); }); });
    rows()->addWidget(m_language);
    // Must stay last: it runs retranslate() and apply(), which use both row pointers.
    start();
}

void GeneralSettingsBlock::apply(const AppSettings &settings)
{
    m_theme->setSelected(settings.themeMode);
    // The drop-down selects by exact match, so the stored code is normalized first; a code outside
    // its list would leave no item selected.
    m_language->setValue(normalizeAppLanguage(settings.language));
}

void GeneralSettingsBlock::retranslate()
{
    m_theme->setLabel(tr("Theme Mode"));
    m_theme->setSegmentLabel(u"system"_s, tr("System Default"));
    m_theme->setSegmentLabel(u"light"_s, tr("Light Mode"));
    m_theme->setSegmentLabel(u"dark"_s, tr("Dark Mode"));
    m_language->setLabel(tr("Language"));
    // Keep these codes in step with the constructor's list: an item missed here keeps its raw
    // code, such as "ja-JP", as its text.
    for (const QString &code : {u"system"_s, u"zh-CN"_s, u"zh-Hant"_s, u"en-US"_s, u"ja-JP"_s})
        m_language->setItemText(code, appLanguageName(code));
}
