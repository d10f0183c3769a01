/*
 * Builds the messages of the actor's exceptions and turns a caught failure into one line of text.
 * Messages pass into the standard exception bases as UTF-8, which is why what() is read back with
 * fromUtf8.
 */
#include "alignment/actor/ActorErrors.h"

#include "alignment/AlignmentErrors.h"
#include "language/LanguageArgumentError.h"
#include "language/wire/WireValues.h"

QString alignmentActorFailureReasonName(AlignmentActorFailureReason reason)
{
    switch (reason) {
    case AlignmentActorFailureReason::startupFailed:
        return QStringLiteral("startupFailed");
    case AlignmentActorFailureReason::startupTimeout:
        return QStringLiteral("startupTimeout");
    case AlignmentActorFailureReason::requestTimeout:
        return QStringLiteral("requestTimeout");
    case AlignmentActorFailureReason::crashed:
        return QStringLiteral("crashed");
    case AlignmentActorFailureReason::exited:
        return QStringLiteral("exited");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

AlignmentActorUnavailable::AlignmentActorUnavailable(AlignmentActorFailureReason reason)
    : std::runtime_error(
          (QStringLiteral("Alignment actor unavailable: ") + alignmentActorFailureReasonName(reason)).toStdString()),
      m_reason(reason)
{
}

AlignmentActorQueueExceeded::AlignmentActorQueueExceeded(int limit)
    : std::runtime_error(QStringLiteral("AlignmentActor queue exceeded %1 events.").arg(limit).toStdString()),
      m_limit(limit)
{
}

AlignmentActorStateError::AlignmentActorStateError(const QString &message) : std::logic_error(message.toStdString()) {}

AlignmentActorArgumentError::AlignmentActorArgumentError(const QString &message)
    : std::invalid_argument(message.toStdString())
{
}

// The pointer must hold an exception, since rethrowing a null one is undefined.
QString renderActorFailure(std::exception_ptr error)
{
    // Handlers are tried in order, so derived types must precede their bases: invalid_argument is
    // a logic_error, and that is an exception. An AlignmentActorArgumentError thus reads
    // "ArgumentError: ...", an AlignmentActorStateError "StateError: ...", and a runtime_error
    // such as AlignmentActorQueueExceeded "Exception: ...".
    try {
        std::rethrow_exception(error);
    } catch (const AlignmentArgumentError &e) {
        // Trimming removes the space left at the end when the invalid value is empty, as for an
        // empty sessionId.
        return QStringLiteral("ArgumentError (%1): %2 %3").arg(e.name(), e.message(), e.invalidValue()).trimmed();
    } catch (const LanguageArgumentError &e) {
        return QStringLiteral("ArgumentError (%1): %2 %3").arg(e.name(), e.message(), e.invalidValue()).trimmed();
    } catch (const WireTypeError &e) {
        return QStringLiteral("TypeError: ") + e.message();
    } catch (const std::invalid_argument &e) {
        return QStringLiteral("ArgumentError: ") + QString::fromUtf8(e.what());
    } catch (const std::logic_error &e) {
        return QStringLiteral("StateError: ") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception: unknown failure");
    }
}
