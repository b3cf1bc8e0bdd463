#pragma once

// How the platform reads a file name. On Windows a ":" names an alternate data stream, and a
// component such as "CON" or "nul.txt" names a device wherever it stands.
enum class NameRules { Posix, Windows };
