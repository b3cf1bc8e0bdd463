// Any folder and name (separated by the first NUL): an entry that passes the containment check
// leads to a file inside the work directory, read the way each platform reads the path, holds no
// control character and is neither the session log nor in the engine's own folder.
#include "app_exception.h"
#include "entry_checks.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

std::vector<std::string> components(const std::string& folder, const std::string& name) {
    std::vector<std::string> parts(1);
    for (const char c : (folder.empty() ? std::string() : folder + "/") + name) {
        if (c == '/' || c == '\\')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// POSIX: "/" separates, "." and ".." are the only special names. The backslash is a plain
// character there, but the check treats it as a separator too, so the model does as well.
bool staysInsidePosix(const std::string& folder, const std::string& name) {
    std::string joined = "/w";
    for (const std::string& part : components(folder, name))
        joined += "/" + part;
    const std::string normal = std::filesystem::path(joined).lexically_normal().generic_string();
    return normal.size() > 3 && normal.starts_with("/w/") && normal.back() != '/';
}

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Win32 path rules, written independently of the check. A ":" makes a drive or a stream. A
// reserved device name (with any extension, blanks before the dot ignored) opens the device
// instead of a file in the folder. Trailing dots and blanks of a component are dropped, so a
// component made only of dots and blanks can act as "." or "..", and an empty one roots the path
// or goes nowhere: the model cannot place those inside the folder.
bool namesDevice(const std::string& component) {
    std::string base = component.substr(0, component.find('.'));
    base.erase(base.find_last_not_of(' ') + 1);
    base = upper(base);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (base == device)
            return true;
    }
    for (const std::string prefix : {"COM", "LPT"}) {
        if (!base.starts_with(prefix))
            continue;
        const std::string rest = base.substr(3);
        if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9')
            return true;
        if (rest == "\xC2\xB9" || rest == "\xC2\xB2" || rest == "\xC2\xB3")
            return true;
    }
    return false;
}

bool staysInsideWindows(const std::string& folder, const std::string& name) {
    for (const std::string& part : components(folder, name)) {
        if (part.find(':') != std::string::npos || namesDevice(part))
            return false;
        if (part.find_first_not_of(". ") == std::string::npos)
            return false;
    }
    return true;
}

bool hasControlCharacter(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x20 || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F))
            return true;
    }
    return false;
}

// The first component as the platform names the file: under Windows in upper case (enough for
// these ASCII names) and without trailing dots and blanks.
bool isEngineOwn(const std::string& folder, const std::string& name, bool windows) {
    std::string first = components(folder, name).front();
    if (windows) {
        first.erase(first.find_last_not_of(". ") + 1);
        first = upper(first);
        return first == "UPDATER.LOG" || first == ".UPDATER";
    }
    return first == "updater.log" || first == ".updater";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    FileEntry entry;
    entry.path = std::string(input.substr(0, split));
    entry.name =
        split == std::string_view::npos ? std::string() : std::string(input.substr(split + 1));
    entry.url = "https://h/a";
    for (const NameRules rules : {NameRules::Posix, NameRules::Windows}) {
        try {
            checkEntryPath(entry, rules);
        } catch (const AppException&) {
            continue;
        }
        check(entry.path.find('\0') == std::string::npos &&
              entry.name.find('\0') == std::string::npos);
        check(staysInsidePosix(entry.path, entry.name));
        check(!hasControlCharacter(entry.path) && !hasControlCharacter(entry.name));
        check(!isEngineOwn(entry.path, entry.name, rules == NameRules::Windows));
        if (rules == NameRules::Windows)
            check(staysInsideWindows(entry.path, entry.name));
    }
    return 0;
}
