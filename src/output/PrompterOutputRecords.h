/*
 * Defines plain value types that hold data and check almost nothing themselves: limits are
 * enforced where records are parsed or built. Equality is member by member, so records can be
 * compared directly to detect a change. A snapshot holds the complete display state, a delta holds
 * the fast-changing part, and a frame state is a snapshot kept under its own type. Default values
 * describe an output before anything has been received.
 */
#pragma once
// The records that travel between the main window, the native host and the output window on the
// two output channels: snapshot, delta, accepted frame, status, display, command, locale and mode.
// Character indexes are UTF-16 offsets into the snapshot's text.
#include "core/AsyncSupport.h"
#include "output/PrompterDesktopsBehavior.h"
#include "output/PrompterOutputChannels.h"
#include "settings/TextMirrorMode.h"
#include "teleprompter/layout/PrompterLayoutParameters.h"

#include <QDebug>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

// The default version of both new snapshots and new deltas, so the two stay in step when it is
// raised.
inline constexpr int prompterOutputProtocolVersion = 3;

// A new mode needs a name in outputModeName() and a place in the list parseOutputMode() goes
// through.
enum class PrompterOutputMode { closed, floating, externalDisplay };

QString outputModeName(PrompterOutputMode mode);
// Gives nullopt for anything but the exact text of a known mode; the caller decides what to use
// instead.
std::optional<PrompterOutputMode> parseOutputMode(const QVariant &value);

// Raised by the decoders; the receiver asks for a fresh snapshot instead of failing.
class PrompterOutputResyncRequired : public std::runtime_error
{
public:
    // what() carries the message with the type's name in front, for logs; reason() gives the bare
    // message.
    explicit PrompterOutputResyncRequired(const QString &message)
        : std::runtime_error((QStringLiteral("PrompterOutputResyncRequired: ") + message).toStdString()),
          m_reason(message)
    {
    }
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

struct PrompterOutputSnapshot {
    int protocolVersion = prompterOutputProtocolVersion;
    // The coordinator raises its counter before building a snapshot, so the ones it sends start at
    // 1 and 0 is left for a record not yet filled.
    qint64 sequence = 0;
    QString sessionId;
    QString title;
    QString text;
    bool isListening = false;
    bool highlightsActivated = false;
    double fontSize = 32;
    double lineHeight = 1.5;
    bool mirrorMode = false;
    TextMirrorMode textMirrorMode = TextMirrorMode::off;
    QString speechLanguage;
    QString themeName = QStringLiteral("standardDark");
    // Held in 64 bits because a colour with high alpha does not fit a signed 32-bit int:
    // 0xFF000000 is 4278190080, above the limit of 2147483647.
    qint64 backgroundColorArgb = 0;
    // An emoji outside the basic plane takes two units, so in a text made of one such emoji and
    // the letter a, the letter is at index 2.
    qint64 lockedCharIndex = 0;
    qint64 partialEndIndex = 0;
    qint64 predictedCharIndex = 0;
    qint64 scrollAnchorIndex = 0;
    bool alwaysShowChrome = false;
    bool bodyPassthrough = false;
    QList<qint64> paragraphBreaks;
    QList<qint64> paragraphSpacing;
    ScriptParagraphSpacing paragraphSpacingPolicy = ScriptParagraphSpacing::standard;
    // A percentage, not a fraction: 100 stands for the whole width.
    int maxLineWidthPercent = 100;
    double horizontalMargin = 24;
    PrompterReadingBandPosition readingBand = PrompterReadingBandPosition::middle;
    double letterSpacing = 0.5;
    PrompterTextAlign textAlign = PrompterTextAlign::start;

    // Includes sequence, so two snapshots of the same display state with different numbers are
    // unequal.
    friend bool operator==(const PrompterOutputSnapshot &, const PrompterOutputSnapshot &) = default;
};

// The output's accepted frame: the last accepted snapshot with the live fields of later deltas.
struct PrompterOutputFrameState : PrompterOutputSnapshot {
    // Must be spelled out, since declaring the constructor below removes the implicit default one.
    PrompterOutputFrameState() = default;
    // Copies the whole snapshot. Being explicit, it keeps a snapshot from turning into a frame
    // state unnoticed.
    explicit PrompterOutputFrameState(const PrompterOutputSnapshot &snapshot) : PrompterOutputSnapshot(snapshot) {}
    friend bool operator==(const PrompterOutputFrameState &, const PrompterOutputFrameState &) = default;
};

// Carries no text, title or layout, so it has meaning only on top of a snapshot. The plain fields
// are present in every delta, while the optional ones may be absent.
struct PrompterOutputDelta {
    int protocolVersion = prompterOutputProtocolVersion;
    qint64 sequence = 0;
    QString sessionId;
    bool isListening = false;
    qint64 lockedCharIndex = 0;
    qint64 partialEndIndex = 0;
    qint64 predictedCharIndex = 0;
    qint64 scrollAnchorIndex = 0;
    // Empty means not carried; a plain double would need a special value for that.
    std::optional<double> fontSize;
    std::optional<double> lineHeight;
    std::optional<TextMirrorMode> textMirrorMode;

    friend bool operator==(const PrompterOutputDelta &, const PrompterOutputDelta &) = default;
};

struct PrompterOutputStatus {
    // A fresh status reads as closed with floating preferred. The coordinator starts from this and
    // passes its current status to the decoder with each new map.
    PrompterOutputMode mode = PrompterOutputMode::closed;
    std::optional<QString> reason;
    std::optional<qint64> screenId;
    // Kept as text, unlike mode, so it can hold a name that has no enumerator.
    QString preferredMode = QStringLiteral("floating");
    std::optional<QString> preferredDisplayName;
    PrompterDesktopsBehavior desktopsBehavior = PrompterDesktopsBehavior::currentDesktop;

    friend bool operator==(const PrompterOutputStatus &, const PrompterOutputStatus &) = default;
};

struct PrompterOutputDisplay {
    qint64 id = 0;
    QString name;
    bool isBuiltIn = false;

    friend bool operator==(const PrompterOutputDisplay &, const PrompterOutputDisplay &) = default;
};

// parseCommand() fills it with an id that is not blank, a name from prompterOutputCommandNames()
// and, if present, an index of 0 or more. The struct does not enforce this for records built
// elsewhere.
struct PrompterOutputCommand {
    QString id;
    QString name;
    // Empty when the host sent null or no index at all; 0 is a real position.
    std::optional<qint64> charIndex;

    friend bool operator==(const PrompterOutputCommand &, const PrompterOutputCommand &) = default;
};

// The ten command names, in the order the refusal text lists them.
const QStringList &prompterOutputCommandNames();

// {"locale": null} to follow the system, else the locale's codes in their current form.
struct PrompterOutputLocaleArgument {
    std::optional<QLocale> locale;

    QVariantMap toMap() const;
    friend bool operator==(const PrompterOutputLocaleArgument &, const PrompterOutputLocaleArgument &) = default;
};

struct PrompterOutputModeArgument {
    PrompterOutputMode mode = PrompterOutputMode::closed;

    QVariantMap toMap() const;
    friend bool operator==(const PrompterOutputModeArgument &, const PrompterOutputModeArgument &) = default;
};

// Declared beside the types in the global namespace, where argument-dependent lookup finds them
// from any namespace. Each returns the stream so that calls can be chained.
QDebug operator<<(QDebug debug, PrompterOutputMode mode);
QDebug operator<<(QDebug debug, PrompterDesktopsBehavior behavior);
QDebug operator<<(QDebug debug, const PrompterOutputSnapshot &snapshot);
QDebug operator<<(QDebug debug, const PrompterOutputDelta &delta);
QDebug operator<<(QDebug debug, const PrompterOutputStatus &status);
QDebug operator<<(QDebug debug, const PrompterOutputDisplay &display);
QDebug operator<<(QDebug debug, const PrompterOutputCommand &command);
QDebug operator<<(QDebug debug, const PrompterOutputLocaleArgument &argument);
QDebug operator<<(QDebug debug, const PrompterOutputModeArgument &argument);
