#pragma once

#include <string>

// PowerShell text for a single-quoted string literal holding `value` exactly: every single quote
// that PowerShell recognises (' and the typographic ‘ ’ ‚ ‛) is doubled, so nothing inside can end
// the literal, and no $, backquote, ; or bracket inside is interpreted.
std::u16string powerShellLiteral(const std::u16string& value);

// The command text given to `powershell -Command` to expand `archive` into `destination` (both
// with "\" separators). The paths go in as -LiteralPath and -DestinationPath literals, so wildcard
// characters are not expanded either; a failed expansion makes PowerShell exit with a non-zero
// code.
std::u16string expandArchiveCommand(const std::u16string& archive,
                                    const std::u16string& destination);
