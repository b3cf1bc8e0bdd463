#pragma once

#include "name_rules.h"

#include <string>
#include <string_view>

// A key for the file that `relativePath` (UTF-8, relative to the work directory) names under
// `rules`: two paths with equal keys name the same file. Posix rules: the path itself. Windows
// rules: "\" and "/" both separate; trailing dots and blanks of a component are dropped, as Win32
// drops them; letter case is ignored, each UTF-16 unit taken by its simple upper case as NTFS
// compares names (so "ß" and "SS" stay different).
std::string nameKey(std::string_view relativePath, NameRules rules);
