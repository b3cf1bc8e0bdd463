#pragma once

#include "name_rules.h"

#include <QString>
#include <QStringList>

#include <functional>

// The parts of the update run that differ per operating system. Each platform has its own
// implementation file (update_platform_posix.cpp, update_platform_win.cpp).

// The label that selects the manifest entry and the launch table entry.
QString operatingSystemLabel();

// The per-user work directory, without creating it. Throws when the base folder cannot be found.
QString resolveWorkDir();

// The executable's full path as the platform writes it.
QString launchExecutablePath(const QString& workDir, const QString& executablePath);

// `path` (an existing file or folder) as a new process is started with, as its program or its
// working folder. On Windows a path too long for CreateProcess comes in its short form, which
// names the same file; elsewhere, and for a shorter path, it is `path` itself.
QString processStartPath(const QString& path);

// Receives the session-log lines that replaceFile writes when the target is in use.
using ReplaceFileNote = std::function<void(const QString&)>;

// Moves `from` over `to`, replacing `to` when it exists. Returns the platform's error text, or an
// empty text on success. On Windows a target that another process holds open is waited for, and
// one that stays in use (a running program) is moved aside first; `note` hears about both.
QString replaceFile(const QString& from, const QString& to, const ReplaceFileNote& note = {});

// How this platform reads file and folder names.
NameRules platformNameRules();

// Hands memory that was freed back to the system where the allocator keeps it otherwise (the
// parsed manifest leaves many small blocks behind). Does nothing where there is no need.
void releaseFreedMemory();
