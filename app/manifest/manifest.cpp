/*
 * Reads manifest text into RootContext, OsFiles and FileEntry values, and writes one OS entry back
 * as text. Reading runs readManifest, RootContext::fromJson, OsFiles::fromJson and
 * FileEntry::fromJson in turn, each handing down a `where` that grows by ".key" and "[i]", so that
 * a failure names the member it concerns. The member helpers either return a checked value or
 * throw AppException through fail. Writing assembles the text by hand and escapes each string
 * through the JSON library.
 */
#include "manifest.h"

#include "app_exception.h"
#include "manifest_values.h"

#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace manifest_values;

namespace {

// Never returns; every reading failure leaves through here as an AppException carrying where and
// the problem text.
[[noreturn]] void fail(const std::string& where, std::string_view problem) {
    throw AppException(message(where, problem));
}

// The member `key` of `object`, which must be present and not null.
const json& member(const json& object, const char* key, const std::string& where) {
    // A missing member and a null one get different messages.
    const auto it = object.find(key);
    if (it == object.end())
        fail(where + "." + key, kMissing);
    if (it->is_null())
        fail(where + "." + key, kNull);
    return *it;
}

std::string stringMember(const json& object, const char* key, const std::string& where) {
    const json& value = member(object, key, where);
    if (!value.is_string())
        fail(where + "." + key, kNotText);
    return value.get<std::string>();
}

// A "name", "path" or "url": text without control characters.
std::string textMember(const json& object, const char* key, const std::string& where) {
    // textProblem gives the reason a text is refused, and that reason becomes the message.
    std::string text = stringMember(object, key, where);
    if (const std::optional<std::string> problem = textProblem(text))
        fail(where + "." + key, *problem);
    return text;
}

const json& arrayMember(const json& object, const char* key, const std::string& where) {
    const json& value = member(object, key, where);
    if (!value.is_array())
        fail(where + "." + key, kNotArray);
    return value;
}

std::int64_t integerMember(const json& object, const char* key, const std::string& where) {
    const json& value = member(object, key, where);
    // The library keeps a non-negative integer as unsigned, so only negative values take the first
    // branch. An unsigned value above the int64 maximum, such as 9223372036854775808, is out of
    // range, and a fraction or 1.0 is not an integer.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail(where + "." + key, kOutOfRange);
        return static_cast<std::int64_t>(unsignedValue);
    }
    // fail never returns, so no value follows.
    fail(where + "." + key, kNotInteger);
}

std::optional<std::string> optionalSha256(const json& object, const std::string& where) {
    // Unlike member, an absent sha256 is allowed, while a present null is refused as not text.
    const auto it = object.find("sha256");
    if (it == object.end())
        return std::nullopt;
    if (!it->is_string())
        fail(where + ".sha256", kNotText);
    std::string digest = it->get<std::string>();
    // The digest kept is the text as normaliseDigest leaves it.
    if (!normaliseDigest(digest))
        fail(where + ".sha256", kNotDigest);
    return digest;
}

void requireObject(const json& value, const std::string& where) {
    if (!value.is_object())
        fail(where, kNotObject);
}

} // namespace

// Members are read in the order name, fileSize, path, url, sha256, so with several faults the
// first of these is reported.
FileEntry FileEntry::fromJson(const json& object, const std::string& where) {
    requireObject(object, where);
    FileEntry entry;
    entry.name = textMember(object, "name", where);
    entry.fileSize = integerMember(object, "fileSize", where);
    entry.path = textMember(object, "path", where);
    entry.url = textMember(object, "url", where);
    entry.sha256 = optionalSha256(object, where);
    return entry;
}

OsFiles OsFiles::fromJson(const json& object, const std::string& where) {
    requireObject(object, where);
    OsFiles os;
    os.os = stringMember(object, "os", where);
    const json& files = arrayMember(object, "fileList", where);
    os.fileList.reserve(files.size());
    // Each entry's where carries its index, for example ".fileList[3]" after the OS entry's own.
    for (std::size_t i = 0; i < files.size(); ++i)
        os.fileList.push_back(
            FileEntry::fromJson(files[i], where + ".fileList[" + std::to_string(i) + "]"));
    return os;
}

RootContext RootContext::fromJson(const json& object) {
    requireObject(object, "belge");
    RootContext root;
    const json& list = arrayMember(object, "osFileList", "belge");
    root.osFileList.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        root.osFileList.push_back(OsFiles::fromJson(list[i], osWhere(i)));
    return root;
}

RootContext readManifest(std::string_view text) {
    json document;
    // parse_error carries the byte offset of the fault for the message.
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& error) {
        throw AppException(syntaxMessage(error.byte));
    } catch (const json::exception&) {
        // A number too large for any numeric type (1e999) is reported as out_of_range.
        throw AppException(std::string(kInvalid) + kNumberOutOfRange);
    }
    // A valid document that is an array or scalar gets its own message before
    // RootContext::fromJson would refuse it as "belge".
    if (!document.is_object())
        throw AppException(std::string(kInvalid) + kTopLevel);
    return RootContext::fromJson(document);
}

namespace {

// One JSON string literal, escaped exactly as the document writer escapes it.
void appendString(std::string& out, const std::string& text) {
    try {
        out += json(text).dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::type_error&) {
        throw AppException("Yapılandırma yazılamadı: bir metin geçerli UTF-8 değil.");
    }
}

// Writes one "key": value line; the last member of an object takes no comma.
void appendMember(std::string& out, const char* indent, const char* key, const std::string& value,
                  bool last = false) {
    out += indent;
    out += '"';
    out += key;
    out += "\": ";
    appendString(out, value);
    out += last ? "\n" : ",\n";
}

} // namespace

// Written piece by piece rather than through a JSON document: a release of 100,000 files would
// otherwise hold every entry twice in memory. The layout is that of a two-space indented dump.
std::string writeManifest(const std::string& os, const std::vector<FileEntry>& fileList,
                          const std::vector<std::string>& runCommands) {
    std::string out = "{\n  \"osFileList\": [\n    {\n";
    appendMember(out, "      ", "os", os);
    out += "      \"fileList\": ";
    // An empty list stays on one line, as a two-space dump writes it.
    if (fileList.empty()) {
        out += "[],\n";
    } else {
        out += "[\n";
        for (std::size_t i = 0; i < fileList.size(); ++i) {
            const FileEntry& e = fileList[i];
            out += "        {\n";
            appendMember(out, "          ", "name", e.name);
            out += "          \"fileSize\": " + std::to_string(e.fileSize) + ",\n";
            appendMember(out, "          ", "path", e.path);
            // url is the last member unless a sha256 follows it.
            appendMember(out, "          ", "url", e.url, !e.sha256);
            if (e.sha256)
                appendMember(out, "          ", "sha256", *e.sha256, true);
            // Every entry but the last is followed by a comma.
            out += i + 1 < fileList.size() ? "        },\n" : "        }\n";
        }
        out += "      ],\n";
    }
    out += "      \"runCommands\": ";
    if (runCommands.empty()) {
        out += "[]\n";
    } else {
        out += "[\n";
        for (std::size_t i = 0; i < runCommands.size(); ++i) {
            out += "        ";
            appendString(out, runCommands[i]);
            out += i + 1 < runCommands.size() ? ",\n" : "\n";
        }
        out += "      ]\n";
    }
    // No newline follows the closing brace.
    out += "    }\n  ]\n}";
    return out;
}
