#pragma once

// Names of the engine's own files in the work directory, which no entry of a release may replace.
inline constexpr char sessionLogName[] = "updater.log";
inline constexpr char engineFolderName[] = ".updater";
