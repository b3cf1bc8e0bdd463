#pragma once

#include "manifest.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Reads a manifest as a stream of parser events, keeping only the file entries of the first OS
// entry whose "os" equals the label: memory follows that entry, not the document. Every OS entry
// and file entry is still checked, and the failure is the one the reader of the whole document
// (readManifest) reports, because the problems are ranked the same way: a syntax error first, then
// the first problem in document order, where within an object the members count in the order
// that reader takes them ("os" before "fileList", "name" before "fileSize" ...), whatever order
// the document writes them in. Unlike that reader, this one refuses a member it reads that is
// written twice in one object, since the two readers would otherwise see different documents.
class ManifestSaxReader {
public:
    using json = nlohmann::json;

    explicit ManifestSaxReader(std::string_view os);

    // The parser's events.
    bool null();
    bool boolean(bool value);
    bool number_integer(json::number_integer_t value);
    bool number_unsigned(json::number_unsigned_t value);
    bool number_float(json::number_float_t value, const json::string_t& text);
    bool string(json::string_t& value);
    bool binary(json::binary_t& value);
    bool start_object(std::size_t elements);
    bool key(json::string_t& name);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error);

    // After the parse: throws AppException with the document's first problem; otherwise the
    // selected entry's files, or nothing when no OS entry has the label.
    std::optional<std::vector<FileEntry>> takeResult();
    // Position of the selected OS entry in "osFileList".
    std::size_t selectedIndex() const { return m_selectedIndex; }

private:
    enum class Level { Document, Root, OsList, Os, FileList, File, Done };
    enum class Kind { Null, String, Integer, Object, Array, Other };
    // The members this reader takes; their order within a level is the order of the checks.
    enum Member : unsigned {
        OsFileList,
        Os,
        FileListMember,
        Name,
        FileSize,
        Path,
        Url,
        Sha256,
        Ignored,
    };
    static constexpr unsigned kFileMembers = 5;

    bool value(Kind kind);
    void skipIfContainer(Kind kind);
    void documentValue(Kind kind);
    void rootMember(Kind kind);
    void osListElement(Kind kind);
    void osMember(Kind kind);
    void fileListElement(Kind kind);
    void fileMember(Kind kind);
    void textMember(Kind kind, std::string& target, std::string& problem);
    void openFileList();
    void closeOs();
    void closeFile();
    void closeRoot();
    Member memberFor(const std::string& name) const;
    void noteRepeated(Member member);
    std::string memberWhere(Member member) const;
    std::string_view memberName(Member member) const;
    // Once the read is bound to fail, no more entries are kept.
    bool failed() const;
    bool building() const { return m_build && !failed(); }

    const std::string m_label;
    Level m_level = Level::Document;
    // Depth inside a value this reader does not take (an unknown member, a malformed element).
    std::size_t m_skipDepth = 0;
    Member m_member = Ignored;
    // The latest number, for "fileSize".
    std::int64_t m_integer = 0;
    bool m_integerInRange = true;
    json::string_t* m_text = nullptr;

    // First failures by rank: a syntax error, a member written twice, then the document's own
    // problem, or the first OS entry's.
    std::string m_syntaxError;
    std::string m_repeatedError;
    std::string m_documentError;
    std::string m_firstOsError;

    // Root: the members seen, and the problem of "osFileList".
    unsigned m_rootSeen = 0;
    const char* m_listProblem = nullptr;
    // The OS entry being read, and how many have begun.
    std::size_t m_osIndex = 0;
    std::size_t m_osCount = 0;
    unsigned m_osSeen = 0;
    std::string m_os;
    const char* m_osProblem = nullptr;
    const char* m_fileListProblem = nullptr;
    std::string m_firstFileError;
    bool m_build = false;
    std::vector<FileEntry> m_files;
    // The file entry being read, and how many of the OS entry have begun.
    std::size_t m_fileIndex = 0;
    std::size_t m_fileCount = 0;
    unsigned m_fileSeen = 0;
    std::string m_fileProblems[kFileMembers];
    FileEntry m_entry;

    std::optional<std::vector<FileEntry>> m_selected;
    std::size_t m_selectedIndex = 0;
};
