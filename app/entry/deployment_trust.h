#pragma once

#include "manifest_trust.h"

// What this executable trusts about the manifest: its build settings MANIFEST_PUBLIC_KEYS and
// START_WHEN_OFFLINE. Defined by a source that CMake writes for each executable
// (cmake/deployment_trust.cmake), so that a test program can carry test keys.
ManifestTrust deploymentManifestTrust();
