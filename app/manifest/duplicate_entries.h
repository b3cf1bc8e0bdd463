#pragma once

#include "manifest.h"
#include "name_rules.h"

#include <string>
#include <vector>

// Two entries of one OS entry that name the same file (folder and name compared as the platform
// compares them, `rules`) throw AppException naming both positions below `where` ("osFileList[0]")
// and the file. Such a pair would be fetched again on every run, each replacing the other.
void checkDuplicateEntries(const std::vector<FileEntry>& files, NameRules rules,
                           const std::string& where);
