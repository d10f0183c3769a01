#pragma once
// What the user must be told once about the start: stored data that could not be read and was
// set aside or reset. Whatever finds it posts a notice; the home shows each one after its first
// frame, and then it is gone.
//
//   container.read(startupNoticesProvider)->post([path] { return tr("... kept as %1").arg(path); });
#include "core/Providers.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class StartupNotices
{
public:
    // text gives the notice in the UI language at the time it is shown.
    void post(std::function<QString()> text) { m_texts.append(std::move(text)); }
    // The notices posted so far, in order; they are not handed out again.
    QList<std::function<QString()>> take() { return std::exchange(m_texts, {}); }

private:
    QList<std::function<QString()>> m_texts;
};

inline const Provider<std::shared_ptr<StartupNotices>>
    startupNoticesProvider([](ProviderRef &) { return std::make_shared<StartupNotices>(); }, "startupNoticesProvider");
