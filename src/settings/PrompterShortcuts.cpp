/*
 * Reads the prompter shortcut fields out of an AppSettings, all at once or one chosen by
 * PrompterShortcutField. isShortcutAvailable uses the single-field lookup to find a text that
 * another field already holds. Nothing is kept between calls.
 */
#include "settings/PrompterShortcuts.h"

PrompterShortcutTexts prompterShortcutTextsOf(const AppSettings &settings)
{
    PrompterShortcutTexts texts;
    texts.togglePrompter = settings.shortcutTogglePrompter;
    texts.rewindPrompter = settings.shortcutRewindPrompter;
    texts.stopPrompter = settings.shortcutStopPrompter;
    texts.increasePrompterFont = settings.shortcutIncreasePrompterFont;
    texts.decreasePrompterFont = settings.shortcutDecreasePrompterFont;
    return texts;
}

QString prompterShortcutText(const AppSettings &settings, PrompterShortcutField field)
{
    switch (field) {
    case PrompterShortcutField::togglePrompter:
        return settings.shortcutTogglePrompter;
    case PrompterShortcutField::rewindPrompter:
        return settings.shortcutRewindPrompter;
    case PrompterShortcutField::stopPrompter:
        return settings.shortcutStopPrompter;
    case PrompterShortcutField::increasePrompterFont:
        return settings.shortcutIncreasePrompterFont;
    case PrompterShortcutField::decreasePrompterFont:
        return settings.shortcutDecreasePrompterFont;
    }
    // Reached only by a number outside the enum. Without a default case the compiler can warn
    // about a field the switch lacks.
    return QString();
}

bool isShortcutAvailable(const AppSettings &settings, PrompterShortcutField field, const QString &candidate)
{
    // A new field has to be added to this list by hand, or its text is never compared.
    for (const auto other : {PrompterShortcutField::togglePrompter, PrompterShortcutField::rewindPrompter,
                             PrompterShortcutField::stopPrompter, PrompterShortcutField::increasePrompterFont,
                             PrompterShortcutField::decreasePrompterFont}) {
        // The match is case-sensitive, so "ctrl+r" is free beside "Ctrl+R". An empty candidate is
        // refused as soon as another field is empty.
        if (other != field && prompterShortcutText(settings, other) == candidate)
            return false;
    }
    return true;
}
