#include "release_walk.h"

#include "generator_error.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string utf8Bytes(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Length of the valid UTF-8 sequence at `at`, or 0 (overlong forms, surrogates and code points
// above U+10FFFF are invalid).
std::size_t sequenceLength(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

[[noreturn]] void failFolder(const fs::path& folder, const std::error_code& error)
{
    throw GeneratorError("cannot read folder \"" + displayPath(folder) + "\": " + error.message());
}

} // namespace

bool isValidUtf8(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string displayPath(const fs::path& path)
{
    const std::string bytes = utf8Bytes(path);
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, at);
        if (length == 0) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(bytes[at])));
            shown += escaped;
            ++at;
        } else {
            shown.append(bytes, at, length);
            at += length;
        }
    }
    return shown;
}

std::vector<ReleaseFile> listReleaseFiles(const fs::path& root)
{
    std::vector<ReleaseFile> files;
    // Folders still to read, with their relative path ("" for the root).
    std::vector<std::pair<fs::path, std::string>> pending{{root, std::string()}};
    while (!pending.empty()) {
        const auto [folder, prefix] = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error)
            failFolder(folder, error);
        for (; it != fs::directory_iterator(); it.increment(error)) {
            // The entry's type comes from the directory listing where the file system gives
            // it, so most entries cost no extra system call.
            const fs::file_status status = it->symlink_status(error);
            if (error)
                failFolder(it->path(), error);
            const bool isFolder = fs::is_directory(status);
            if (!isFolder && !fs::is_regular_file(status))
                continue;
            std::string name = utf8Bytes(it->path().filename());
            if (!isValidUtf8(name))
                throw GeneratorError("file name is not valid UTF-8: \"" +
                                     displayPath(it->path()) + "\"");
            // A "\" counts as a separator, as it does in the folder paths of Windows.
            std::replace(name.begin(), name.end(), '\\', '/');
            std::string relative = prefix.empty() ? std::move(name) : prefix + '/' + name;
            if (isFolder)
                pending.emplace_back(it->path(), std::move(relative));
            else
                files.push_back({std::move(relative), it->path()});
        }
        if (error)
            failFolder(folder, error);
    }
    // std::string compares as unsigned bytes, which is the order of UTF-8 code points.
    std::sort(files.begin(), files.end(), [](const ReleaseFile& a, const ReleaseFile& b) {
        return a.relativePath < b.relativePath;
    });
    return files;
}
