/*
 * Builds the text of a PowerShell command from quoted pieces. powerShellLiteral wraps a value in
 * single quotes and doubles every quote variant. For example, "a'b" becomes "'a''b'".
 * wildcardEscaped prefixes each wildcard or backquote with a backquote, so "x[1]" becomes
 * "x`[1`]". expandArchiveCommand joins both.
 */
#include "powershell_command.h"

namespace {

bool isSingleQuote(char16_t c) {
    return c == u'\'' || c == u'\u2018' || c == u'\u2019' || c == u'\u201A' || c == u'\u201B';
}

} // namespace

std::u16string powerShellLiteral(const std::u16string& value) {
    std::u16string literal;
    literal.reserve(value.size() + 2);
    literal += u'\'';
    for (char16_t c : value) {
        literal += c;
        if (isSingleQuote(c))
            literal += c;
    }
    literal += u'\'';
    return literal;
}

std::u16string wildcardEscaped(const std::u16string& path) {
    std::u16string escaped;
    escaped.reserve(path.size());
    for (char16_t c : path) {
        if (c == u'`' || c == u'*' || c == u'?' || c == u'[' || c == u']')
            escaped += u'`';
        escaped += c;
    }
    return escaped;
}

std::u16string expandArchiveCommand(const std::u16string& archive,
                                    const std::u16string& destination) {
    // The destination is escaped twice over only for -DestinationPath. CreateDirectory gets the
    // plain literal because .NET takes it as a literal name.
    return u"$ErrorActionPreference = 'Stop'; $null = [System.IO.Directory]::CreateDirectory(" +
           powerShellLiteral(destination) + u"); Expand-Archive -LiteralPath " +
           powerShellLiteral(archive) + u" -DestinationPath " +
           powerShellLiteral(wildcardEscaped(destination)) + u" -Force";
}
