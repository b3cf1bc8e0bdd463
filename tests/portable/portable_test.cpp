/*
 * Table tests for cleanFolderName, which turns a UTF-16 name into a folder name. It also covers
 * the PowerShell command builders, which put paths in single-quoted literals and escape wildcard
 * characters in the destination.
 */
#include "folder_name.h"
#include "powershell_command.h"

#include <gtest/gtest.h>

TEST(CleanFolderName, Table) {
    struct Row {
        std::u16string in, out;
    };
    const Row rows[] = {
        {u"Pelvoro - Dervo ERP", u"Pelvoro - Dervo ERP"},
        {u"a<b>c:d\"e/f\\g|h?i*j", u"a_b_c_d_e_f_g_h_i_j"},
        {u"Ürün...", u"Ürün"},
        {u"Ürün. . \t", u"Ürün. "}, // white space first, then the dots, once each
        {u"  ", u""},
        {u"...", u""},
        {std::u16string(300, u'x'), std::u16string(255, u'x')},
    };
    for (const Row& r : rows)
        EXPECT_EQ(cleanFolderName(r.in), r.out);
}

// Only the quote characters are doubled: the ASCII apostrophe and U+2018 to U+201B. Double quotes,
// "$", backquote and brackets stay as they are, and an empty path gives ''.
TEST(PowerShellCommand, PathsAreSingleQuotedLiterals) {
    EXPECT_EQ(expandArchiveCommand(u"C:\\w\\a.zip", u"C:\\w"),
              u"$ErrorActionPreference = 'Stop'; "
              u"$null = [System.IO.Directory]::CreateDirectory('C:\\w'); "
              u"Expand-Archive -LiteralPath 'C:\\w\\a.zip' -DestinationPath 'C:\\w' -Force");
    const struct {
        std::u16string in, out;
    } rows[] = {
        {u"it's", u"'it''s'"},
        {u"$(calc)`n;[x]*?", u"'$(calc)`n;[x]*?'"},
        {u"\u2018a\u2019b\u201Ac\u201Bd",
         u"'\u2018\u2018a\u2019\u2019b\u201A\u201Ac\u201B\u201Bd'"},
        {u"\u201Cx\u201D \"y\"", u"'\u201Cx\u201D \"y\"'"},
        {u"", u"''"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(powerShellLiteral(r.in), r.out);
}

// -DestinationPath is a wildcard pattern once the folder exists: the folder is made literally
// first, then named with every wildcard character and backquote escaped, inside a literal.
TEST(PowerShellCommand, DestinationIsMadeLiterallyThenNamedEscaped) {
    // In -LiteralPath the archive's brackets, backquotes and "*?" stay unescaped. The folder
    // appears unescaped in CreateDirectory but backquote-escaped in -DestinationPath: "[" becomes
    // "`[", "`" becomes "``" and "*" becomes "`*".
    const std::u16string archive = u"C:\\W O\\it's \u2018q\u2019 \u201Cd\u201D [a] `b` $c; *?.zip";
    const std::u16string folder = u"C:\\W O\\plugins[x64] `$x; it\u2019s *?";
    EXPECT_EQ(expandArchiveCommand(archive, folder),
              u"$ErrorActionPreference = 'Stop'; "
              u"$null = [System.IO.Directory]::CreateDirectory("
              u"'C:\\W O\\plugins[x64] `$x; it\u2019\u2019s *?'); "
              u"Expand-Archive -LiteralPath "
              u"'C:\\W O\\it''s \u2018\u2018q\u2019\u2019 \u201Cd\u201D [a] `b` $c; *?.zip' "
              u"-DestinationPath 'C:\\W O\\plugins`[x64`] ``$x; it\u2019\u2019s `*`?' -Force");
    // Escapes "[", "]", "`", "*" and "?" with a backquote and leaves "$", ";" and "'" alone.
    EXPECT_EQ(wildcardEscaped(u"a[1]`*?b$;'"), u"a`[1`]```*`?b$;'");
}
