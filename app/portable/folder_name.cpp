/*
 * Makes a name usable as a folder name in one pass. It replaces reserved characters, then trims
 * trailing white space, then trims trailing dots, then truncates. Because of this order, "name. "
 * becomes "name", but "name ." becomes "name " since the dot hides the blank.
 */
#include "folder_name.h"

namespace {

// Treats ASCII blanks and control spacing, NBSP, NEL and the Unicode space separators as white
// space.
bool isWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
           c == 0x00A0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x1680 || c == 0x0085;
}

} // namespace

std::u16string cleanFolderName(std::u16string name) {
    for (char16_t& c : name) {
        switch (c) {
        case u'<':
        case u'>':
        case u':':
        case u'"':
        case u'/':
        case u'\\':
        case u'|':
        case u'?':
        case u'*':
            c = u'_';
            break;
        default:
            break;
        }
    }
    while (!name.empty() && isWhiteSpace(name.back()))
        name.pop_back();
    while (!name.empty() && name.back() == u'.')
        name.pop_back();
    if (name.size() > 255)
        name.resize(255);
    return name;
}
