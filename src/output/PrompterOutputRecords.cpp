/*
 * Converts the output records to the names and maps used on the channels and to readable debug
 * text. Mode names have one source, outputModeName(), which parsing, the mode argument and the
 * debug operators all use. The locale and mode arguments build their channel maps here, with null
 * standing for absent parts. The debug operators write one line per record and put the stream's
 * formatting back when they return.
 */
#include "output/PrompterOutputRecords.h"

namespace {
// Quotes a present value so that an empty text, printed as "", can be told from an absent one,
// printed as null.
QString optionalText(const std::optional<QString> &value)
{
    return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("null");
}

// Formats 3 and 10 as [3, 10], and an empty list as [].
QString listText(const QList<qint64> &values)
{
    QStringList parts;
    for (qint64 v : values)
        parts << QString::number(v);
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}
} // namespace

QString outputModeName(PrompterOutputMode mode)
{
    // There is no default branch, so compilers that check enum switches can point out a mode added
    // without a name.
    switch (mode) {
    case PrompterOutputMode::closed:
        return QStringLiteral("closed");
    case PrompterOutputMode::floating:
        return QStringLiteral("floating");
    case PrompterOutputMode::externalDisplay:
        return QStringLiteral("externalDisplay");
    }
    // Reached for a value outside the enumerators, for example one made by a cast; the result is a
    // null string.
    return QString();
}

// Inverts outputModeName() by trying each mode's name, so the two directions cannot drift apart.
// The match is exact: "floating" is found, while "Floating", an unknown name or a value that is
// not a string gives nullopt.
std::optional<PrompterOutputMode> parseOutputMode(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // A new mode must be added to this list as well, or its name will not be recognised.
    for (auto mode : {PrompterOutputMode::closed, PrompterOutputMode::floating, PrompterOutputMode::externalDisplay})
        if (outputModeName(mode) == value.toString())
            return mode;
    return std::nullopt;
}

const QStringList &prompterOutputCommandNames()
{
    // Built on first use and kept for the life of the process, so the returned reference stays
    // valid. parseCommand() accepts exactly these names but spells them out again in its refusal
    // text, so change both together.
    static const QStringList names{
        QStringLiteral("playPause"),        QStringLiteral("rewind"),
        QStringLiteral("fontIncrease"),     QStringLiteral("fontDecrease"),
        QStringLiteral("closeOutput"),      QStringLiteral("showOutputPicker"),
        QStringLiteral("chromeAlwaysShow"), QStringLiteral("resetFloatingPosition"),
        QStringLiteral("mirrorToggle"),     QStringLiteral("manualSync"),
    };
    return names;
}

QVariantMap PrompterOutputLocaleArgument::toMap() const
{
    // The key is present with a null value rather than left out, so the receiver can tell "follow
    // the system" from a malformed map.
    if (!locale)
        return {{QStringLiteral("locale"), QVariant::fromValue(nullptr)}};
    // Turns an empty code into null, so that a locale without a script or territory does not send
    // empty strings.
    const auto code = [](const QString &text) {
        return text.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(text);
    };
    // The Any values mean that the part is not set. German in Latin script for Germany gives
    // languageCode "de", scriptCode "Latn" and countryCode "DE"; with AnyScript, scriptCode would
    // be null.
    const QString script = locale->script() == QLocale::AnyScript ? QString() : QLocale::scriptToCode(locale->script());
    const QString country =
        locale->territory() == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(locale->territory());
    return {{QStringLiteral("locale"),
             QVariantMap{{QStringLiteral("languageCode"), QLocale::languageToCode(locale->language())},
                         {QStringLiteral("scriptCode"), code(script)},
                         {QStringLiteral("countryCode"), code(country)}}}};
}

QVariantMap PrompterOutputModeArgument::toMap() const
{
    return {{QStringLiteral("mode"), outputModeName(mode)}};
}

QDebug operator<<(QDebug debug, PrompterOutputMode mode)
{
    // Restores the caller's quoting and spacing on return; without it, noquote() and nospace()
    // would carry over to whatever the caller prints next.
    QDebugStateSaver saver(debug);
    // Streams the name and not the enum value, which would call this operator again without end.
    debug.noquote().nospace() << "PrompterOutputMode." << outputModeName(mode);
    return debug;
}

QDebug operator<<(QDebug debug, PrompterDesktopsBehavior behavior)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "PrompterDesktopsBehavior." << desktopsBehaviorName(behavior);
    return debug;
}

// Prints the script's length in UTF-16 units instead of its text, which keeps the line short.
// mirrorMode is left out as well, so two snapshots that compare unequal can print the same line;
// use operator== to compare them.
QDebug operator<<(QDebug debug, const PrompterOutputSnapshot &s)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "PrompterOutputSnapshot(v" << s.protocolVersion << ", seq " << s.sequence
                              << ", session " << s.sessionId << ", title \"" << s.title << "\", " << s.text.size()
                              << " chars, listening " << s.isListening << ", highlights " << s.highlightsActivated
                              << ", font " << s.fontSize << "x" << s.lineHeight << ", mirror "
                              << textMirrorModeName(s.textMirrorMode) << ", language " << s.speechLanguage << ", theme "
                              << s.themeName << ", background " << s.backgroundColorArgb << ", locked "
                              << s.lockedCharIndex << ", partial " << s.partialEndIndex << ", predicted "
                              << s.predictedCharIndex << ", anchor " << s.scrollAnchorIndex << ", chrome "
                              << s.alwaysShowChrome << ", passthrough " << s.bodyPassthrough << ", breaks "
                              << listText(s.paragraphBreaks) << ", spacing " << listText(s.paragraphSpacing) << ", "
                              << enumName(s.paragraphSpacingPolicy) << ", width " << s.maxLineWidthPercent
                              << "%, margin " << s.horizontalMargin << ", band " << enumName(s.readingBand)
                              << ", letters " << s.letterSpacing << ", align " << enumName(s.textAlign) << ")";
    return debug;
}

// A dash marks an optional field that the delta does not carry, which differs from a field carried
// with the value 0.
QDebug operator<<(QDebug debug, const PrompterOutputDelta &d)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "PrompterOutputDelta(v" << d.protocolVersion << ", seq " << d.sequence << ", session "
                              << d.sessionId << ", listening " << d.isListening << ", locked " << d.lockedCharIndex
                              << ", partial " << d.partialEndIndex << ", predicted " << d.predictedCharIndex
                              << ", anchor " << d.scrollAnchorIndex << ", font "
                              << (d.fontSize ? QString::number(*d.fontSize) : QStringLiteral("-")) << ", line "
                              << (d.lineHeight ? QString::number(*d.lineHeight) : QStringLiteral("-")) << ", mirror "
                              << (d.textMirrorMode ? textMirrorModeName(*d.textMirrorMode) : QStringLiteral("-"))
                              << ")";
    return debug;
}

// Absent values print as null. preferredMode is printed as the text it holds, without going
// through outputModeName().
QDebug operator<<(QDebug debug, const PrompterOutputStatus &s)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "PrompterOutputStatus(mode: " << outputModeName(s.mode)
                              << ", reason: " << optionalText(s.reason)
                              << ", screenId: " << (s.screenId ? QString::number(*s.screenId) : QStringLiteral("null"))
                              << ", preferredMode: " << s.preferredMode
                              << ", preferredDisplayName: " << optionalText(s.preferredDisplayName)
                              << ", desktopsBehavior: " << desktopsBehaviorName(s.desktopsBehavior) << ")";
    return debug;
}

QDebug operator<<(QDebug debug, const PrompterOutputDisplay &d)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "PrompterOutputDisplay(id: " << d.id << ", name: " << d.name
                              << ", isBuiltIn: " << d.isBuiltIn << ")";
    return debug;
}

QDebug operator<<(QDebug debug, const PrompterOutputCommand &c)
{
    QDebugStateSaver saver(debug);
    // An absent charIndex prints as null, so it cannot be mistaken for index 0, the start of the
    // text.
    debug.noquote().nospace() << "PrompterOutputCommand(id: " << c.id << ", name: " << c.name << ", charIndex: "
                              << (c.charIndex ? QString::number(*c.charIndex) : QStringLiteral("null")) << ")";
    return debug;
}

QDebug operator<<(QDebug debug, const PrompterOutputLocaleArgument &a)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "PrompterOutputLocaleArgument("
                              << (a.locale ? a.locale->name() : QStringLiteral("system")) << ")";
    return debug;
}

QDebug operator<<(QDebug debug, const PrompterOutputModeArgument &a)
{
    QDebugStateSaver saver(debug);
    // A mode without a name leaves the parentheses empty.
    debug.noquote().nospace() << "PrompterOutputModeArgument(" << outputModeName(a.mode) << ")";
    return debug;
}
