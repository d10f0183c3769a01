/*
 * Joins the two phases in one comparable value and offers it through a notifier provider, whose
 * state starts as build() returns it.
 */
#pragma once
// The camera picture-in-picture phases the prompter watches; here nothing leaves idle.
#include "core/Providers.h"

class QDebug;

// The debug operator prints these as integers, idle being 0, so reordering them changes the
// output.
enum class IosCameraPipPhase { idle, starting, active, stopping };
enum class IosCameraPipSpeechPhase { idle, listening, paused };

struct CameraPipState {
    IosCameraPipPhase phase = IosCameraPipPhase::idle;
    IosCameraPipSpeechPhase speechPhase = IosCameraPipSpeechPhase::idle;

    bool operator==(const CameraPipState &other) const = default;
};

QDebug operator<<(QDebug debug, const CameraPipState &state);

class CameraPipStateNotifier : public Notifier<CameraPipState>
{
protected:
    CameraPipState build() override { return {}; }
};

inline const NotifierProvider<CameraPipStateNotifier> cameraPipStateProvider("cameraPipStateProvider");
