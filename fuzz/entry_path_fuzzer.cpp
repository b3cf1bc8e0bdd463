// Any folder and name (separated by the first NUL): an entry that passes the containment check
// leads to a path inside the work directory, whichever separator the platform reads.
#include "app_exception.h"
#include "entry_checks.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

bool staysInside(const std::string& folder, const std::string& name)
{
    std::string joined = "/w/" + (folder.empty() ? std::string() : folder + "/") + name;
    for (char& c : joined) {
        if (c == '\\')
            c = '/';
    }
    const std::string normal = std::filesystem::path(joined).lexically_normal().generic_string();
    return normal.size() > 3 && normal.starts_with("/w/") && normal.back() != '/';
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    FileEntry entry;
    entry.path = std::string(input.substr(0, split));
    entry.name = split == std::string_view::npos ? std::string() : std::string(input.substr(split + 1));
    entry.url = "https://h/a";
    for (const bool colonAllowed : {true, false}) {
        try {
            checkEntryPath(entry, colonAllowed);
        } catch (const AppException&) {
            continue;
        }
        check(staysInside(entry.path, entry.name));
        check(entry.path.find('\0') == std::string::npos && entry.name.find('\0') == std::string::npos);
        if (!colonAllowed)
            check(entry.path.find(':') == std::string::npos && entry.name.find(':') == std::string::npos);
    }
    return 0;
}
