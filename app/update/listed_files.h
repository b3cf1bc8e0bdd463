#pragma once

#include "manifest.h"
#include "name_rules.h"

#include <QStringList>

#include <string>
#include <unordered_map>
#include <vector>

class InstalledFiles;

// The manifest's files by the file each names, to look up what an archive wrote. An archive may
// write over a listed file that was already checked; that file must still be the listed one, or
// the run would start a program nobody verified.
class ListedFiles {
public:
    ListedFiles(const std::vector<FileEntry>& files, NameRules rules);

    // After the entry at `index` expanded an archive that wrote `written` (relative paths): every
    // listed file checked before it that the archive wrote must pass its check again, and the
    // archive must not have written over itself. Throws AppException.
    void checkOverwritten(std::size_t index, const QStringList& written, InstalledFiles& installed);

private:
    const std::vector<FileEntry>& m_files;
    NameRules m_rules;
    // Built on first use: most runs expand nothing.
    std::unordered_map<std::string, std::size_t> m_byKey;
};
