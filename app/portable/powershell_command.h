#pragma once

#include <string>

// PowerShell text for a single-quoted string literal holding `value` exactly: every single quote
// that PowerShell recognises (' and the typographic ‘ ’ ‚ ‛) is doubled, so nothing inside can end
// the literal, and no $, backquote, ; or bracket inside is interpreted.
std::u16string powerShellLiteral(const std::u16string& value);

// `path` with each of PowerShell's wildcard characters (* ? [ ]) and its escape character (the
// backquote) preceded by a backquote: a -Path argument that names exactly `path`.
std::u16string wildcardEscaped(const std::u16string& path);

// The command text given to `powershell -Command` to expand `archive` into `destination` (both
// with "\" separators). The archive goes in as a -LiteralPath literal. Expand-Archive resolves its
// -DestinationPath as a wildcard pattern once the folder exists (and creates it by another route
// when it does not), so the folder is first made with .NET, which takes names literally, and
// then named by its wildcard-escaped form. A failed expansion makes PowerShell exit with a
// non-zero code.
std::u16string expandArchiveCommand(const std::u16string& archive,
                                    const std::u16string& destination);
