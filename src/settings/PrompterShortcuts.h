#pragma once
// The five prompter shortcut fields of the settings, as the shortcut scopes and the
// shortcut editor read them.
#include "core/ShortcutBinding.h"
#include "settings/AppSettings.h"

enum class PrompterShortcutField {
    togglePrompter,
    rewindPrompter,
    stopPrompter,
    increasePrompterFont,
    decreasePrompterFont
};

PrompterShortcutTexts prompterShortcutTextsOf(const AppSettings &settings);
QString prompterShortcutText(const AppSettings &settings, PrompterShortcutField field);
// False when another of the five fields holds exactly this text (the field's own value does not count).
bool isShortcutAvailable(const AppSettings &settings, PrompterShortcutField field, const QString &candidate);
