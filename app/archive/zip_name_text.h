#pragma once

#include <string>
#include <string_view>

// Text forms of the names stored in an archive.

// The name in UTF-8, read as code page 437: what the zip format means by a name without its UTF-8
// flag. Bytes below 0x80 stay as they are.
std::string cp437ToUtf8(std::string_view bytes);

// Well-formed UTF-8: no stray or overlong sequences, no surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8(std::string_view bytes);

// `name` with every control character (below 0x20, and 0x7F) written as \xNN, so that a name
// quoted in a message or a log line stays on one line and shows what it holds.
std::string printableName(std::string_view name);
