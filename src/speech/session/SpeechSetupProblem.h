#pragma once
// A failure of voice follow that the user fixes outside the app, told apart from other errors
// so the prompter can say what to do: the speech model's files are missing (with the folder
// they belong in), or the machine has no audio input device.
#include <QString>
#include <exception>
#include <optional>

enum class SpeechSetupProblemKind { speechModelMissing, noAudioInputDevice };

struct SpeechSetupProblem {
    SpeechSetupProblemKind kind = SpeechSetupProblemKind::speechModelMissing;
    // Where the speech model's files belong (speechModelMissing).
    QString modelFolder;

    friend bool operator==(const SpeechSetupProblem &, const SpeechSetupProblem &) = default;
};

// The problem a failure stands for; none for every other failure.
std::optional<SpeechSetupProblem> speechSetupProblemOf(std::exception_ptr failure);
