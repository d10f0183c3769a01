#pragma once
// Why the output changed without being asked, told once per event: (mode, reason, screen) shows
// one notice until a status without a known reason re-arms it.
#include "output/PrompterOutputRecords.h"

// The notice of a reason in the UI language; none for an unknown reason.
std::optional<QString> outputNoticeText(const QString &reason);

class OutputNoticeState
{
public:
    struct Outcome {
        // The screen's chrome shows controls by mode and marks an unresponsive output.
        bool rebuild = false;
        std::optional<QString> notice;
    };

    Outcome onStatus(const PrompterOutputStatus &status);
    bool unresponsive() const { return m_unresponsive; }

private:
    std::optional<PrompterOutputMode> m_lastMode;
    bool m_unresponsive = false;
    std::optional<QString> m_lastKey;
};
