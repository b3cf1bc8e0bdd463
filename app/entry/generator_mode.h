#pragma once

#include <QStringList>

// Runs the manifest generator to its end and returns the exit code: 0 after the manifest has
// been written; on failure one line on standard error and a non-zero code.
int runGeneratorMode(const QStringList& arguments);
