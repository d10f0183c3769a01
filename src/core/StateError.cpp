/*
 * Turns a captured exception into text by rethrowing it, the standard way to reach its contents.
 */
#include "core/StateError.h"

QString errorText(const std::exception_ptr &error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
