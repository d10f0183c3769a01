/*
 * Carries a prompter screen's requests to its output coordinator. Failures of the asynchronous
 * coordinator calls end here as log lines, since no caller is given their futures. Detaching,
 * which the destructor also runs, is final: it empties the coordinator pointer that the push,
 * reset and close calls test first.
 */
#include "output/PrompterOutputScreenLink.h"

#include "core/Log.h"
#include "core/StateError.h"
#include "core/ui/MessageArea.h"
#include "teleprompter/SessionScriptKey.h"

#include <QCoreApplication>

namespace {
const QString settingsTag = QStringLiteral("Settings");

// Both arguments are taken by value because the coroutine can outlive its caller's locals while it
// waits.
QFuture<void> logFailure(QFuture<void> operation, QString prefix)
{
    try {
        co_await operation;
    } catch (...) {
        logWarning(prefix + errorText(std::current_exception()), settingsTag);
    }
}

QFuture<void> closeShowingFailure(QFuture<void> operation, QPointer<MessageArea> messages)
{
    try {
        co_await operation;
    } catch (...) {
        logWarning(QStringLiteral("Close macOS prompter output failed: ") + errorText(std::current_exception()),
                   settingsTag);
        // The screen may be destroyed during the wait; the QPointer is then null and only the log
        // line remains.
        if (messages)
            messages->showMessage(
                QCoreApplication::translate("PrompterOutput", "Couldn’t change prompter output"));
    }
}
} // namespace

PrompterOutputScreenLink::PrompterOutputScreenLink(std::shared_ptr<PrompterOutputMainCoordinator> coordinator,
                                                   NoticeListener notice)
    : m_coordinator(std::move(coordinator))
{
    if (m_coordinator && notice)
        m_noticeListener = m_coordinator->addStatusListener(std::move(notice));
}

PrompterOutputScreenLink::~PrompterOutputScreenLink()
{
    detachPrompterOutput();
}

void PrompterOutputScreenLink::pushPrompterStateToOutput(const OutputSnapshotSource &state,
                                                         const std::optional<OraScript> &script,
                                                         const OutputSnapshotSettings &settings)
{
    if (!m_coordinator || !script)
        return;
    m_coordinator->updateOutputFromPrompter(state, settings, sessionScriptKey(*script), script->title);
}

void PrompterOutputScreenLink::detachPrompterOutput()
{
    // Emptied first, so a second call, such as the destructor's after an explicit detach, returns
    // below. The local copy keeps the coordinator alive to the end of this method.
    const auto coordinator = std::exchange(m_coordinator, nullptr);
    if (!coordinator)
        return;
    coordinator->removeStatusListener(std::exchange(m_noticeListener, 0));
    // The close is started before dispose and is not waited for.
    if (!m_closeFuture)
        m_closeFuture = logFailure(coordinator->closePrompterOutput(), QStringLiteral("Close macOS prompter output failed: "));
    coordinator->dispose();
}

void PrompterOutputScreenLink::resetFloatingFromPrompter()
{
    if (m_coordinator)
        logFailure(m_coordinator->resetOutputFloatingPosition(),
                   QStringLiteral("Reset macOS prompter floating position failed: "));
}

void PrompterOutputScreenLink::closeOutputFromPrompter(QWidget *screen)
{
    if (!m_coordinator)
        return;
    QPointer<MessageArea> messages = screen ? MessageArea::of(screen) : nullptr;
    closeShowingFailure(m_coordinator->closePrompterOutput(), messages);
}
