/*
 * Keeps one process-wide list of guards and asks them in the order they were added, stopping at
 * the first refusal.
 */
#include "core/ui/CloseGuards.h"

#include <QPointer>
#include <vector>

namespace {
struct Entry {
    QPointer<QObject> owner;
    CloseGuard guard;
};

std::vector<Entry> &guards()
{
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void addCloseGuard(QObject *owner, CloseGuard guard)
{
    guards().push_back({owner, std::move(guard)});
}

bool mayCloseMainWindow(std::function<void()> closeAgain)
{
    std::erase_if(guards(), [](const Entry &entry) { return !entry.owner; });
    // Iterates over a copy, since a guard may add guards or destroy owners while it runs; hence
    // the second owner check.
    const std::vector<Entry> current = guards();
    for (const Entry &entry : current) {
        if (entry.owner && !entry.guard(closeAgain))
            return false;
    }
    return true;
}
