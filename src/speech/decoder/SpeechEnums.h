/*
 * Gives each speech enumeration a fixed list of names and converts between values and text. The
 * macro writes one traits specialisation per enumeration, and the three templates at the end look
 * names up there by position. An enumerator's number is thus its index in the list, so both must
 * keep the same order and numbering must start at 0 without gaps. No compile-time check ties the
 * two together.
 */
#pragma once
// Enumerations shared across speech recognition. Persisted and sent by value name;
// the text form is "<EnumName>.<value>".
#include <QString>
#include <QStringList>
#include <optional>

enum class SpeechRecognitionState { idle, listening, error };
enum class SherpaRecognizerLifecycle { idle, starting, listening, stopping, recovering, error, disposed };
enum class RealtimeDecodeProfile { normal, responsive };
enum class DecodeProfileTuningVariant { legacy, conservative, balanced, lowEnd };
// none is last, so a zero-initialised value means idle; code that wants "nothing due" has to set
// none explicitly, as DecodeScheduleDecision does.
enum class SherpaDecodeScheduleKind { idle, quick, slow, none };
enum class SherpaOnDemandQuickTrigger { burst, resume, profile };
enum class SherpaQuickScheduleVariant { onDemandOnly };
// unknown comes first, so a zero-initialised value claims no origin.
enum class SpeechObservationOrigin { unknown, active, trailingSpeech, idle };
// iosCameraPip: a recogniser of a phone build, never produced here; the value names it on the
// alignment wire.
enum class SpeechResultSource { unknown, sherpa, iosCameraPip };
enum class MicrophonePermissionStatus { notDetermined, authorized, denied, restricted };

// Value names in declaration order, and the enumeration's own name.
template<typename E>
struct SpeechEnumInfo;

// Stringising the arguments keeps their commas, so "idle, listening, error" loses its spaces and
// splits into three names. The list is static, so it is built once per enumeration.
#define ORATELLE_SPEECH_ENUM_INFO(E, ...)                                                                              \
    template<>                                                                                                         \
    struct SpeechEnumInfo<E> {                                                                                         \
        static constexpr const char *typeName = #E;                                                                    \
        static const QStringList &names()                                                                              \
        {                                                                                                              \
            static const QStringList list =                                                                            \
                QString::fromLatin1(#__VA_ARGS__).remove(QLatin1Char(' ')).split(QLatin1Char(','));                    \
            return list;                                                                                               \
        }                                                                                                              \
    };

// A new enumerator must be added here at the same position. If it were inserted only in the enum,
// later values would get their neighbour's name, and the last would get none.
ORATELLE_SPEECH_ENUM_INFO(SpeechRecognitionState, idle, listening, error)
ORATELLE_SPEECH_ENUM_INFO(SherpaRecognizerLifecycle, idle, starting, listening, stopping, recovering, error, disposed)
ORATELLE_SPEECH_ENUM_INFO(RealtimeDecodeProfile, normal, responsive)
ORATELLE_SPEECH_ENUM_INFO(DecodeProfileTuningVariant, legacy, conservative, balanced, lowEnd)
ORATELLE_SPEECH_ENUM_INFO(SherpaDecodeScheduleKind, idle, quick, slow, none)
ORATELLE_SPEECH_ENUM_INFO(SherpaOnDemandQuickTrigger, burst, resume, profile)
ORATELLE_SPEECH_ENUM_INFO(SherpaQuickScheduleVariant, onDemandOnly)
ORATELLE_SPEECH_ENUM_INFO(SpeechObservationOrigin, unknown, active, trailingSpeech, idle)
ORATELLE_SPEECH_ENUM_INFO(SpeechResultSource, unknown, sherpa, iosCameraPip)
ORATELLE_SPEECH_ENUM_INFO(MicrophonePermissionStatus, notDetermined, authorized, denied, restricted)
#undef ORATELLE_SPEECH_ENUM_INFO

// The bare value name ("trailingSpeech").
template<typename E>
QString enumName(E value)
{
    // The cast gives the index: trailingSpeech is 2, the third name. value() returns an empty
    // string for a number outside the list instead of asserting.
    return SpeechEnumInfo<E>::names().value(static_cast<int>(value));
}

// The text form ("SpeechObservationOrigin.trailingSpeech").
template<typename E>
QString enumText(E value)
{
    // The type name is the macro argument as written, so renaming the enumeration changes this
    // text as well.
    return QString::fromLatin1(SpeechEnumInfo<E>::typeName) + QLatin1Char('.') + enumName(value);
}

// The value with that bare name, or none.
template<typename E>
std::optional<E> enumFromName(const QString &name)
{
    // The match is exact and case-sensitive: "trailingSpeech" gives index 2, while
    // "TrailingSpeech" or the full text form with the type name gives -1 and so no value.
    const int index = SpeechEnumInfo<E>::names().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return static_cast<E>(index);
}
