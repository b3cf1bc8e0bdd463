#include "duplicate_entries.h"

#include "app_exception.h"
#include "manifest_values.h"
#include "name_key.h"

#include <unordered_map>

namespace {

std::string relativePath(const FileEntry& e) {
    return e.path.empty() ? e.name : e.path + "/" + e.name;
}

} // namespace

void checkDuplicateEntries(const std::vector<FileEntry>& files, NameRules rules,
                           const std::string& where) {
    std::unordered_map<std::string, std::size_t> first;
    first.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto [it, added] = first.emplace(nameKey(relativePath(files[i]), rules), i);
        if (added)
            continue;
        const auto position = [&](std::size_t at) {
            return where + ".fileList[" + std::to_string(at) + "] (" + relativePath(files[at]) +
                   ")";
        };
        throw AppException(manifest_values::kInvalid + position(it->second) + " ve " + position(i) +
                           " aynı dosyayı gösteriyor.");
    }
}
