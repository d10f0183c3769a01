#pragma once
// The overlay prompter's state and the two messages of the main application that change it:
// "script" (the text, maybe Base64 of UTF-8) and "status" (reading position, listening, style,
// rotation). Members of the wrong type are skipped; integers and reals are kept apart.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

struct OverlayPrompterState {
    QString text;
    bool isListening = false;
    bool highlightsActivated = false;
    double fontSize = 16;
    double lineHeight = 1.5;
    qint64 lockedCharIndex = 0;
    qint64 partialEndIndex = 0;
    qint64 predictedCharIndex = 0;
    std::optional<qint64> scrollAnchorIndex;
    QString speechLanguage = QStringLiteral("en-US");
    std::optional<double> dpr;
    QString overlayPosition = QStringLiteral("top");
    int screenRotation = 0;
    bool requiresRotation = false;

    bool operator==(const OverlayPrompterState &other) const = default;
};

// The map a message carries: a map as is, or a text holding a JSON object (its whole numbers
// read as integers, the others as reals); none for anything else.
std::optional<QVariantMap> overlayMessageMap(const QVariant &message);

// The script text of a "script" message: "text" (empty when missing), decoded from Base64 and
// strict UTF-8 when "encoding" is "base64", or as received when either step fails.
QString overlayScriptText(const QVariantMap &message);

// Applies a "status" message's members to state.
void applyOverlayStatus(OverlayPrompterState &state, const QVariantMap &message);

// Clockwise quarter turns of the content: 0 unless rotation is required; on the left 3 for a
// screen turned 270 and 1 otherwise; on the right 1 for 90 and 3 otherwise; on top 0.
int overlayQuarterTurns(const OverlayPrompterState &state);
