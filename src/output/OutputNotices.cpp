/*
 * Turns a status from the output into two decisions for the screen: whether to rebuild and whether
 * to show a notice. outputNoticeText maps known reasons to translated text, and onStatus compares
 * the status with the mode, unresponsive flag and notice key it kept from the one before.
 */
#include "output/OutputNotices.h"

#include <QCoreApplication>

std::optional<QString> outputNoticeText(const QString &reason)
{
    if (reason == QLatin1String("externalDisplayDisconnected"))
        return QCoreApplication::translate("PrompterOutput",
                                           "External display disconnected. Output moved to this computer.");
    if (reason == QLatin1String("outputClosedUnexpectedly"))
        return QCoreApplication::translate("PrompterOutput", "Prompter output closed unexpectedly.");
    if (reason == QLatin1String("mainWindowMovedToOutputScreen"))
        return QCoreApplication::translate(
            "PrompterOutput",
            "The main window moved onto the output display, so the prompter returned to the floating window.");
    if (reason == QLatin1String("outputUnresponsive"))
        return QCoreApplication::translate("PrompterOutput", "Prompter output is temporarily unresponsive.");
    return std::nullopt;
}

OutputNoticeState::Outcome OutputNoticeState::onStatus(const PrompterOutputStatus &status)
{
    Outcome outcome;
    // m_lastMode starts empty, so the first status counts as a mode change and asks for a rebuild.
    const bool modeChanged = m_lastMode != status.mode;
    m_lastMode = status.mode;
    const bool unresponsive = status.reason == QStringLiteral("outputUnresponsive");
    if (unresponsive != m_unresponsive) {
        m_unresponsive = unresponsive;
        outcome.rebuild = true;
    } else if (modeChanged) {
        outcome.rebuild = true;
    }
    const std::optional<QString> text = status.reason ? outputNoticeText(*status.reason) : std::nullopt;
    if (!text) {
        m_lastKey.reset();
        return outcome;
    }
    // The same reason on another screen or in another mode makes a new key and so a new notice;
    // without a screen the key ends in the bar.
    const QString key = outputModeName(status.mode) + QLatin1Char('|') + *status.reason + QLatin1Char('|') +
                        (status.screenId ? QString::number(*status.screenId) : QString());
    if (m_lastKey == key)
        return outcome;
    m_lastKey = key;
    outcome.notice = text;
    return outcome;
}
