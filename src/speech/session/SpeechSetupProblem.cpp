/*
 * Sorts a caught failure by its exception type into a problem the user can fix, or none.
 */
#include "speech/session/SpeechSetupProblem.h"

#include "speech/audio/AudioRecorder.h"
#include "speech/model/SherpaModelPreparation.h"

std::optional<SpeechSetupProblem> speechSetupProblemOf(std::exception_ptr failure)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null has to leave before the
    // rethrow below.
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const SpeechModelMissingError &missing) {
        return SpeechSetupProblem{SpeechSetupProblemKind::speechModelMissing, missing.searchFolder()};
    } catch (const AudioInputMissingError &) {
        return SpeechSetupProblem{SpeechSetupProblemKind::noAudioInputDevice, QString()};
    } catch (...) {
    }
    return std::nullopt;
}
