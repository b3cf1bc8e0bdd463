#pragma once

#include <string>

// Makes a company or product name safe as a folder name: each of < > : " / \ | ? * becomes "_",
// trailing white space and then trailing dots are removed, and the result is cut to 255 UTF-16
// units. An empty result means the name is missing.
std::u16string cleanFolderName(std::u16string name);
