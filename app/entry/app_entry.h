#pragma once

#include <QStringList>

class UiEngine;

// True when the arguments select the publisher's manifest generator: some argument is exactly
// "--generate" or "-g" (whole argument, case-sensitive, any position).
bool isGeneratorMode(const QStringList& arguments);

// The application module's entry. `arguments` are the command-line arguments without the program
// name. Returns the process exit code.
int appMain(const QStringList& arguments, UiEngine& engine);
