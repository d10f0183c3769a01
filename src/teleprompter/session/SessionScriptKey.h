#pragma once
// The key of a script in a prompting session: the output's session id and the key of the
// scripts that have listened in a screen.
#include "library/OraScript.h"

// The trimmed uuid when it is non-empty, else "isar:" + the database id (the prefix is kept as
// it is: the key travels to the output engine as its session id).
QString sessionScriptKey(const OraScript &script);
