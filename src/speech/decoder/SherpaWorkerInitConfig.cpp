/*
 * Flattens the worker's start-up parameters into a string-keyed map, with the profile sent by name
 * and the tuning as a nested map.
 */
#include "speech/decoder/SherpaWorkerInitConfig.h"

// With debugging off, the debugLifecyclePort key is still present but holds null, not false.
QVariantMap SherpaWorkerInitConfig::toPayload() const
{
    return {
        {QStringLiteral("modelFilePath"), modelFilePath},
        {QStringLiteral("tokensFilePath"), tokensFilePath},
        {QStringLiteral("language"), language},
        {QStringLiteral("sampleRate"), sampleRate},
        {QStringLiteral("maxBufferSeconds"), maxBufferSeconds},
        {QStringLiteral("initialProfile"), enumName(initialProfile)},
        {QStringLiteral("tuningConfig"), decodeTuningToMap(tuningConfig)},
        {QStringLiteral("debugLifecyclePort"), debugLifecyclePort ? QVariant(true) : QVariant::fromValue(nullptr)},
        {QStringLiteral("skipRecognizerInitializationForTesting"), skipRecognizerInitializationForTesting},
    };
}
