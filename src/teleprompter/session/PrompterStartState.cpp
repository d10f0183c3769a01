/*
 * Builds the values that a start's progress is drawn from and the enum names in text form. The
 * idle, preparing and starting values are function-local statics, made on first use and handed out
 * by reference, so repeated calls give the same pointer. A countdown value is allocated anew on
 * each call.
 */
#include "teleprompter/session/PrompterStartState.h"

namespace {
std::shared_ptr<const PrompterStartState> make(PrompterStartPhase phase, int seconds)
{
    return std::make_shared<const PrompterStartState>(PrompterStartState{phase, seconds});
}
} // namespace

const std::shared_ptr<const PrompterStartState> &PrompterStartState::idle()
{
    static const auto value = make(PrompterStartPhase::idle, 0);
    return value;
}

const std::shared_ptr<const PrompterStartState> &PrompterStartState::preparing()
{
    static const auto value = make(PrompterStartPhase::preparing, 0);
    return value;
}

const std::shared_ptr<const PrompterStartState> &PrompterStartState::starting()
{
    static const auto value = make(PrompterStartPhase::starting, 0);
    return value;
}

// Calling countdown(3) twice gives two pointers that compare unequal although both hold 3 seconds.
std::shared_ptr<const PrompterStartState> PrompterStartState::countdown(int remainingSeconds)
{
    return make(PrompterStartPhase::countdown, remainingSeconds);
}

QString prompterStartPhaseName(PrompterStartPhase phase)
{
    switch (phase) {
    case PrompterStartPhase::idle:
        return QStringLiteral("idle");
    case PrompterStartPhase::preparing:
        return QStringLiteral("preparing");
    case PrompterStartPhase::countdown:
        return QStringLiteral("countdown");
    case PrompterStartPhase::starting:
        return QStringLiteral("starting");
    }
    // Reached only by a value outside the four enumerators, such as one made by a cast.
    return QString();
}

QString toString(PrompterStartPhase phase)
{
    return QStringLiteral("PrompterStartPhase.") + prompterStartPhaseName(phase);
}

// Every value other than preparing reads as starting, so a third enumerator would need its own
// case here.
QString toString(StartProgressKind kind)
{
    return kind == StartProgressKind::preparing ? QStringLiteral("StartProgressKind.preparing")
                                                : QStringLiteral("StartProgressKind.starting");
}
