#pragma once

#include <QStringList>

class UiEngine;

// Runs the updater window: TLS trust, then the application root. Returns the exit code.
int runWindowMode(const QStringList& arguments, UiEngine& engine);
