// Any bytes: the reader either accepts or fails with a message; it never crashes. An accepted
// document is checked against the raw JSON, so a document the rules reject cannot slip through.
#include "app_exception.h"
#include "manifest.h"

#include <cstdint>
#include <cstdlib>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const RootContext root = readManifest(text);
        checkAccepted(root, text);
    } catch (const AppException& e) {
        check(std::string_view(e.what()).starts_with("Geçersiz yapılandırma: "));
    }
    return 0;
}
