#include "duplicate_entries.h"

#include "app_exception.h"
#include "manifest_values.h"
#include "name_key.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

std::string relativePath(const FileEntry& e) {
    return e.path.empty() ? e.name : e.path + "/" + e.name;
}

struct Slot {
    std::size_t hash;
    std::size_t index;
    bool operator<(const Slot& other) const {
        return hash != other.hash ? hash < other.hash : index < other.index;
    }
};

// Among the slots of one hash value (in document order), the first entry that names the file of
// an earlier one, with the first entry that names it.
std::optional<std::pair<std::size_t, std::size_t>> firstRepeat(const std::vector<FileEntry>& files,
                                                               NameRules rules, const Slot* begin,
                                                               const Slot* end) {
    std::vector<std::string> keys;
    for (const Slot* slot = begin; slot != end; ++slot) {
        keys.push_back(nameKey(relativePath(files[slot->index]), rules));
        for (std::size_t earlier = 0; earlier + 1 < keys.size(); ++earlier) {
            if (keys[earlier] == keys.back())
                return std::make_pair(begin[earlier].index, slot->index);
        }
    }
    return std::nullopt;
}

} // namespace

// Sorting hashes instead of keeping a set of keys: a large list costs 16 bytes an entry, and
// keys are compared only where two hashes meet.
void checkDuplicateEntries(const std::vector<FileEntry>& files, NameRules rules,
                           const std::string& where) {
    std::vector<Slot> slots(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        slots[i] = {std::hash<std::string>{}(nameKey(relativePath(files[i]), rules)), i};
    std::sort(slots.begin(), slots.end());
    std::optional<std::pair<std::size_t, std::size_t>> first;
    for (std::size_t run = 0; run < slots.size();) {
        std::size_t next = run + 1;
        while (next < slots.size() && slots[next].hash == slots[run].hash)
            ++next;
        if (next - run > 1) {
            const auto repeat = firstRepeat(files, rules, &slots[run], slots.data() + next);
            if (repeat && (!first || repeat->second < first->second))
                first = repeat;
        }
        run = next;
    }
    if (!first)
        return;
    const auto position = [&](std::size_t at) {
        return where + ".fileList[" + std::to_string(at) + "] (" + relativePath(files[at]) + ")";
    };
    throw AppException(manifest_values::kInvalid + position(first->first) + " ve " +
                       position(first->second) + " aynı dosyayı gösteriyor.");
}
