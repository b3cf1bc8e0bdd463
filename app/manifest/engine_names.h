#pragma once

#include "name_rules.h"

#include <string_view>

// Names the update engine keeps for itself at the top of the work directory. A release must not
// hold them: a listed file or an archive member there would replace the session log or the
// engine's part files, index or lock, and the generator leaves them out of a manifest.

// The session log.
inline constexpr char sessionLogName[] = "updater.log";
// The engine's own folder: part files, the index and the lock.
inline constexpr char engineFolderName[] = ".updater";

// Whether the file at `relativePath` (relative to the work directory, components separated by
// "/" or "\") is the session log or one of the engine's own, or would take the place of either:
// its first component names one of the two, compared as the platform compares names (`rules`).
bool isEngineOwnPath(std::string_view relativePath, NameRules rules);
