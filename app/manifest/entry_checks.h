#pragma once

#include "manifest.h"
#include "name_rules.h"

// Checks made on a manifest entry before anything is created or written for it. Both throw
// AppException with a Turkish message that names the entry.

// The entry's folder and name must stay inside the work directory: no ".." or empty component
// ("/" and "\" both separate), no absolute path, drive letter or UNC prefix, no control
// character, and under Windows rules no ":" and no device name. Nor may they name the session log
// or the engine's own folder at the top of the work directory (engine_names.h). An archive member
// is held to the same rules through an entry made of its folder below the work directory and its
// name.
void checkEntryPath(const FileEntry& entry, NameRules rules);

// Only absolute http and https addresses are downloaded, and http only for an entry with a
// SHA-256.
void checkEntryUrl(const FileEntry& entry);
