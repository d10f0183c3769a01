/*
 * Maps a settings section to its stable name, its translated title and its icon name. Each lookup
 * uses the enum value as an index into a static table, so the tables have to keep the enum's
 * order, and adding or moving a section means changing all three.
 */
#include "settings/ui/SettingsSection.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

// These names are not translated and serve as parts of object names, so sync gives
// "desktop-settings-nav-sync" in the sidebar.
QString settingsSectionName(SettingsSection section)
{
    static const char *names[] = {"account", "appearance", "typography", "prompter",
                                  "speech",  "shortcuts",  "sync",       "about"};
    return QString::fromLatin1(names[int(section)]);
}

QString settingsSectionText(SettingsSection section)
{
    return u"SettingsSection."_s + settingsSectionName(section);
}

// QT_TRANSLATE_NOOP only marks the strings for extraction; the lookup happens on each call, so
// calling again after a language change gives the new text. Both places must use the same context,
// "SettingsSection".
QString desktopSettingsSectionTitle(SettingsSection section)
{
    static const char *titles[] = {QT_TRANSLATE_NOOP("SettingsSection", "Account"),
                                   QT_TRANSLATE_NOOP("SettingsSection", "General"),
                                   QT_TRANSLATE_NOOP("SettingsSection", "Prompter Text"),
                                   QT_TRANSLATE_NOOP("SettingsSection", "Prompter Behavior"),
                                   QT_TRANSLATE_NOOP("SettingsSection", "Speech"),
                                   QT_TRANSLATE_NOOP("SettingsSection", "Shortcuts"),
                                   QT_TRANSLATE_NOOP("SettingsSection", "Cloud Sync"),
                                   QT_TRANSLATE_NOOP("SettingsSection", "About")};
    return QCoreApplication::translate("SettingsSection", titles[int(section)]);
}

QString settingsSectionIcon(SettingsSection section)
{
    static const char *icons[] = {"person_outline", "palette",    "text_fields", "slow_motion_video", "mic",
                                  "keyboard",       "cloud_sync", "info_outline"};
    return QString::fromLatin1(icons[int(section)]);
}
