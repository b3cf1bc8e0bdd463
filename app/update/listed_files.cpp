/*
 * After an archive expands, checks that the listed files it wrote over still pass
 * InstalledFiles::check. It uses a map from each entry's name key to its position in the manifest,
 * built when first needed.
 */
#include "listed_files.h"

#include "app_exception.h"
#include "installed_files.h"
#include "name_key.h"

namespace {

std::string relativePath(const FileEntry& entry) {
    return entry.path.empty() ? entry.name : entry.path + "/" + entry.name;
}

} // namespace

ListedFiles::ListedFiles(const std::vector<FileEntry>& files, NameRules rules)
    : m_files(files)
    , m_rules(rules) {}

void ListedFiles::checkOverwritten(std::size_t index, const QStringList& written,
                                   InstalledFiles& installed) {
    if (written.isEmpty())
        return;
    // Built on the first archive that wrote something. emplace keeps the first index when two
    // entries share a key.
    if (m_byKey.empty()) {
        for (std::size_t i = 0; i < m_files.size(); ++i)
            m_byKey.emplace(nameKey(relativePath(m_files[i]), m_rules), i);
    }
    const FileEntry& archive = m_files[index];
    for (const QString& file : written) {
        const auto found = m_byKey.find(nameKey(file.toStdString(), m_rules));
        // For an archive at index 3, a written file listed at 5 is skipped, while one listed at 1
        // is checked again.
        if (found == m_byKey.end() || found->second > index)
            continue; // not listed, or checked in its turn after the archive
        if (found->second == index) {
            throw AppException("Zip açma başarısız: arşiv kendi üzerine yazan bir öğe içeriyor: " +
                               archive.name);
        }
        const FileEntry& entry = m_files[found->second];
        const std::string relative = relativePath(entry);
        // The archive test is a case-sensitive ".zip" suffix, so "A.ZIP" is checked as a plain
        // file.
        const bool isArchive =
            entry.name.size() >= 4 && entry.name.compare(entry.name.size() - 4, 4, ".zip") == 0;
        // Only needsDownload is used here. The check may also store a fresh digest in the index.
        if (installed.check(entry, QString::fromStdString(relative), isArchive).needsDownload) {
            throw AppException(archive.name + " açılırken listelenen " + relative +
                               " dosyasının üzerine yazıldı; dosya artık yapılandırmayla "
                               "uyuşmuyor.");
        }
    }
}
