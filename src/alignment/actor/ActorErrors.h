#pragma once
// The failures the alignment actor client hands to its callers.
#include <QString>
#include <stdexcept>

enum class AlignmentActorFailureReason { startupFailed, startupTimeout, requestTimeout, crashed, exited };

QString alignmentActorFailureReasonName(AlignmentActorFailureReason reason);

// The client failed for good; every pending and later request fails with it.
class AlignmentActorUnavailable : public std::runtime_error
{
public:
    explicit AlignmentActorUnavailable(AlignmentActorFailureReason reason);
    AlignmentActorFailureReason reason() const { return m_reason; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    AlignmentActorFailureReason m_reason;
};

// Too many requests waiting (on the client or in the worker's queue); fails one request.
class AlignmentActorQueueExceeded : public std::runtime_error
{
public:
    explicit AlignmentActorQueueExceeded(int limit = 256);
    int limit() const { return m_limit; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_limit;
};

// A call out of order (closed, not started) or an error reply's text.
class AlignmentActorStateError : public std::logic_error
{
public:
    explicit AlignmentActorStateError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class AlignmentActorArgumentError : public std::invalid_argument
{
public:
    explicit AlignmentActorArgumentError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// How the worker renders a failure in an error reply: "<kind>: <message>".
QString renderActorFailure(std::exception_ptr error);
