#pragma once
// The start-up pass over the stored scripts: identity repair, demo refresh and
// demo seeding. Each step reads, then writes its changes in one transaction.
#include <QDateTime>
#include <functional>
#include <memory>

class AppDatabase;
class PreferencesStore;

inline constexpr const char *defaultScriptsFlagKey = "default_scripts_v3";

using NowFunction = std::function<QDateTime()>;

// Fresh uuids for legacy demo identities and for scripts without one; removes
// all but the newest of scripts sharing a uuid.
void repairScripts(AppDatabase &database, const NowFunction &now);
// Brings unedited live demos to the current wording.
void syncDemoScripts(AppDatabase &database);
// Seeds the two demos for a new or emptied library.
void createDefaultScripts(AppDatabase &database, PreferencesStore &preferences, const NowFunction &now);
// The three steps in order; an error ends the pass and is logged, never thrown.
void runDatabaseMaintenance(AppDatabase &database, PreferencesStore &preferences, const NowFunction &now);
// Removes the seeding flag so the demos come back at the next start; never throws.
void resetDefaultScriptsFlag(PreferencesStore &preferences);
