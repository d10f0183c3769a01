/*
 * Passes the selected text to the queue and turns its exceptions into messages for the caller.
 */
#include "host/ServiceImportProvider.h"

std::optional<QString> ServiceImportProvider::createScriptFromSelection(const std::optional<QString> &text) const
{
    if (!text || text->trimmed().isEmpty())
        return ServiceImportError(ServiceImportError::Kind::emptyText).servicesMessage();
    // ServiceImportError is also a std::exception, so its handler comes first to keep its own
    // wording.
    try {
        m_queue.enqueue(*text);
    } catch (const ServiceImportError &error) {
        return error.servicesMessage();
    } catch (const std::exception &error) {
        return QStringLiteral("Oratelle could not stage the selected text (%1).").arg(QString::fromUtf8(error.what()));
    }
    if (m_activate)
        m_activate();
    return std::nullopt;
}
