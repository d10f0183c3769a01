#pragma once
// The user's own files (the library, the preferences, staged imports) are readable by the user
// alone: files 0600 in folders 0700, whatever the process's umask says.
#include <QString>

// Creates the folder (and its parents, as the umask gives them) when missing, then sets the
// folder itself to 0700. A shared folder (sticky, as /tmp) or another user's is left as it is.
// False when it is not a folder afterwards or its mode cannot be set.
bool makeOwnerOnlyFolder(const QString &path);

// Takes the group's and others' permissions from an existing file (0644 becomes 0600); true
// when the file is missing or now has no such permissions.
bool restrictToOwner(const QString &path);

// Creates an empty file with mode 0600 unless the path exists, which is then restricted as above.
bool createOwnerOnlyFile(const QString &path);
