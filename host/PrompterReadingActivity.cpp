/*
 * Pairs begin and end through the held token: a token blocks a second begin, and without one
 * nothing is ended.
 */
#include "host/PrompterReadingActivity.h"

#include "host/HostLog.h"

namespace {
const char *const reason = "Oratelle active teleprompter reading";
}

PrompterReadingActivity::PrompterReadingActivity(Begin begin, End end)
    : m_begin(std::move(begin)), m_end(std::move(end))
{
    if (!m_begin) {
        m_begin = [] {
            // Counts up across all instances, so default tokens differ: 1, 2, 3.
            static qint64 next = 0;
            qCDebug(hostLog, "begin activity: %s", reason);
            return QVariant(++next);
        };
    }
    if (!m_end)
        m_end = [](const QVariant &) { qCDebug(hostLog, "end activity: %s", reason); };
}

PrompterReadingActivity::~PrompterReadingActivity()
{
    endForClosedOutput();
}

void PrompterReadingActivity::reconcile()
{
    if (isListening && isOutputOpen && !token) {
        token = m_begin();
    } else if ((!isListening || !isOutputOpen) && token) {
        // Copied and cleared before the end call, so code run by it that comes back here finds no
        // token to end again.
        const QVariant held = *token;
        token.reset();
        m_end(held);
    }
}

void PrompterReadingActivity::updateListening(bool listening)
{
    isListening = listening;
    reconcile();
}

void PrompterReadingActivity::endForClosedOutput()
{
    isOutputOpen = false;
    if (token) {
        const QVariant held = *token;
        token.reset();
        m_end(held);
    }
}
