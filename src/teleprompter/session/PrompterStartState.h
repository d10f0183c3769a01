#pragma once
// What the start overlay draws. Values are held by shared pointer and compared by identity: the
// three constants are shared, each countdown tick is a new value, so every tick notifies.
#include <QString>
#include <memory>

enum class PrompterStartPhase { idle, preparing, countdown, starting };
enum class StartProgressKind { preparing, starting };

struct PrompterStartState {
    PrompterStartPhase phase = PrompterStartPhase::idle;
    int remainingSeconds = 0;

    static const std::shared_ptr<const PrompterStartState> &idle();
    static const std::shared_ptr<const PrompterStartState> &preparing();
    static const std::shared_ptr<const PrompterStartState> &starting();
    static std::shared_ptr<const PrompterStartState> countdown(int remainingSeconds);
};
using PrompterStartStateRef = std::shared_ptr<const PrompterStartState>;

// "preparing", "countdown", ...
QString prompterStartPhaseName(PrompterStartPhase phase);
// "PrompterStartPhase." + name.
QString toString(PrompterStartPhase phase);
QString toString(StartProgressKind kind);
