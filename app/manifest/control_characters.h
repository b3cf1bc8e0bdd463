#pragma once

#include <optional>
#include <string>
#include <string_view>

// Control characters in UTF-8 text: C0 (U+0000 to U+001F), DEL (U+007F) and C1 (U+0080 to
// U+009F). In a file name they would end a log line early or forge another one.

// The first control character of `text`, or nothing. The text is expected to be UTF-8; other
// bytes are passed over.
std::optional<char32_t> firstControlCharacter(std::string_view text);

// `text` with each control character written as \xNN (C0, DEL) or \u0080 to \u009F (C1), so
// that a message holding it stays on one line.
std::string escapeControlCharacters(std::string_view text);

// How a message names a character: "U+000A".
std::string codePointName(char32_t c);
