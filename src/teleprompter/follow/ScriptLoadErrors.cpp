/*
 * Rethrows a stored load failure to learn its type and picks the matching translated message.
 */
#include "teleprompter/follow/ScriptLoadErrors.h"

#include <QCoreApplication>

QString scriptLoadFailureText(const std::exception_ptr &error)
{
    bool missingReadings = false;
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so a null error skips it and
        // gets the general text.
        if (error)
            std::rethrow_exception(error);
    } catch (const UnsupportedReadingsError &) {
        missingReadings = true;
    } catch (...) {
    }
    if (missingReadings)
        return QCoreApplication::translate(
            "ScriptLoad", "Some text could not be prepared for voice following. Check the script and speech language.");
    return QCoreApplication::translate("ScriptLoad", "Could not prepare this script. Please try again.");
}
