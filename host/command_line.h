#pragma once

#include <string>
#include <vector>

// UTF-8 form of a NUL-terminated UTF-16 string; empty for nullptr and for text that is not valid
// UTF-16 (an unpaired surrogate, for example).
std::string ToUtf8(const wchar_t* text);

// The process's command-line arguments after the program name, in UTF-8, split with the shell's
// rules. An argument that cannot be converted is kept as an empty string in its place.
std::vector<std::string> CollectArguments();
