/*
 * Tests a path's first component against the two names the engine keeps.
 */
#include "engine_names.h"

#include "name_key.h"

#include <string>

bool isEngineOwnPath(std::string_view relativePath, NameRules rules) {
    const std::string key = nameKey(relativePath, rules);
    // Without any separator, npos keeps the whole key.
    const std::string first = key.substr(0, key.find_first_of("/\\"));
    return first == nameKey(sessionLogName, rules) || first == nameKey(engineFolderName, rules);
}
