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

TEST(PowerShellCommand, PathsAreSingleQuotedLiterals) {
    EXPECT_EQ(expandArchiveCommand(u"C:\\w\\a.zip", u"C:\\w"),
              u"$ErrorActionPreference = 'Stop'; Expand-Archive -LiteralPath 'C:\\w\\a.zip' "
              u"-DestinationPath 'C:\\w' -Force");
    const struct {
        std::u16string in, out;
    } rows[] = {
        {u"it's", u"'it''s'"},
        {u"$(calc)`n;[x]*?", u"'$(calc)`n;[x]*?'"},
        {u"\u2018a\u2019b\u201Ac\u201Bd",
         u"'\u2018\u2018a\u2019\u2019b\u201A\u201Ac\u201B\u201Bd'"},
        {u"", u"''"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(powerShellLiteral(r.in), r.out);
}
