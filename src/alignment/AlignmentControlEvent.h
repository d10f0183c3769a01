#pragma once
// Control events that an epoch carries into the ledger and the engine.
#include <QString>
#include <QtGlobal>
#include <variant>

struct ResetControlEvent {
    QString reason;
    friend bool operator==(const ResetControlEvent &, const ResetControlEvent &) = default;
};

struct ReloadControlEvent {
    friend bool operator==(const ReloadControlEvent &, const ReloadControlEvent &) = default;
};

// Reading continues at this character offset of the raw text.
struct ManualAnchorControlEvent {
    qint64 charIndex = 0;
    friend bool operator==(const ManualAnchorControlEvent &, const ManualAnchorControlEvent &) = default;
};

using AlignmentControlEvent = std::variant<ResetControlEvent, ReloadControlEvent, ManualAnchorControlEvent>;
