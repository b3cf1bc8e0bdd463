// Any bytes: the reader either accepts or fails with a message; it never crashes. An accepted
// document is checked against the raw JSON, so a document the rules reject cannot slip through.
// The run's streaming reader must agree with it: the same failure text, or the same entries of
// the first OS entry with the label. It may refuse more, and only for its own two reasons: a
// member written twice, or two entries for one file.
#include "app_exception.h"
#include "manifest.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool isText(const nlohmann::json& object, const char* key) {
    return object.contains(key) && object.at(key).is_string();
}

void checkAccepted(const RootContext& root, std::string_view text) {
    const auto document = nlohmann::json::parse(text.begin(), text.end());
    check(document.is_object() && document.contains("osFileList"));
    const auto& list = document.at("osFileList");
    check(list.is_array() && list.size() == root.osFileList.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& os = list[i];
        check(os.is_object() && isText(os, "os") && os.contains("fileList"));
        check(os.at("os").get<std::string>() == root.osFileList[i].os);
        const auto& files = os.at("fileList");
        check(files.is_array() && files.size() == root.osFileList[i].fileList.size());
        for (std::size_t j = 0; j < files.size(); ++j) {
            const auto& f = files[j];
            const FileEntry& e = root.osFileList[i].fileList[j];
            check(f.is_object() && isText(f, "name") && isText(f, "path") && isText(f, "url"));
            check(f.contains("fileSize") && f.at("fileSize").is_number_integer());
            check(f.at("fileSize").dump() == std::to_string(e.fileSize));
            check(f.at("name").get<std::string>() == e.name &&
                  f.at("path").get<std::string>() == e.path &&
                  f.at("url").get<std::string>() == e.url);
        }
    }
}

bool refusedForItsOwnReason(const std::string& failure) {
    return failure.ends_with(" alanı birden fazla kez yazılmış.") ||
           failure.ends_with(" aynı dosyayı gösteriyor.");
}

bool sameEntries(const std::vector<FileEntry>& a, const std::vector<FileEntry>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].fileSize != b[i].fileSize || a[i].path != b[i].path ||
            a[i].url != b[i].url || a[i].sha256 != b[i].sha256)
            return false;
    }
    return true;
}

void compareStreamingReader(std::string_view text, const RootContext* root,
                            const std::string& failure, std::string_view os) {
    std::optional<std::vector<FileEntry>> files;
    try {
        files = readManifestFor(text, os, NameRules::Posix);
    } catch (const AppException& e) {
        const std::string streamingFailure = e.what();
        check(streamingFailure == failure || refusedForItsOwnReason(streamingFailure));
        return;
    }
    check(root != nullptr);
    const OsFiles* first = nullptr;
    for (const OsFiles& entry : root->osFileList) {
        if (entry.os == os) {
            first = &entry;
            break;
        }
    }
    check(files.has_value() == (first != nullptr));
    if (first != nullptr)
        check(sameEntries(*files, first->fileList));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<RootContext> root;
    std::string failure;
    try {
        root = readManifest(text);
        checkAccepted(*root, text);
    } catch (const AppException& e) {
        failure = e.what();
        check(failure.starts_with("Geçersiz yapılandırma: "));
    }
    for (const std::string_view os : {"windows", "linux"})
        compareStreamingReader(text, root ? &*root : nullptr, failure, os);
    return 0;
}
