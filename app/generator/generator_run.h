#pragma once

#include <ostream>
#include <string>

#include <QStringList>

// The generator mode: reads the options, walks the current folder (the release root), prints one
// line per file on `out`, then writes the manifest in one piece (a temporary file in the same
// folder, renamed over the target). Returns the exit code, 0. Throws GeneratorError (path and
// reason) when the walk, a file or the write fails; nothing is written then, and an earlier
// manifest stays as it was.
int runGenerator(const QStringList& arguments, std::ostream& out);

// What --help prints.
std::string generatorUsage();
