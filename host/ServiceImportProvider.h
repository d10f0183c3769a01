#pragma once
// Turns text selected in another program into a pending import ("Oratelle --import-text" and
// the desktop entry's "Import as script" action).
#include "host/ServiceImportQueue.h"

#include <functional>
#include <optional>

class ServiceImportProvider
{
public:
    // activate: brings Oratelle to the front once the text is staged.
    explicit ServiceImportProvider(ServiceImportQueue &queue = ServiceImportQueue::shared(),
                                   std::function<void()> activate = {})
        : m_queue(queue), m_activate(std::move(activate))
    {
    }

    // The refusal's message, or none once the text is staged. text: none when nothing could
    // be read as plain text.
    std::optional<QString> createScriptFromSelection(const std::optional<QString> &text) const;

private:
    ServiceImportQueue &m_queue;
    std::function<void()> m_activate;
};
