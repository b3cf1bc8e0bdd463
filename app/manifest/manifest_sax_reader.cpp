/*
 * Drives a state machine from nlohmann's SAX events. Every value event funnels through value(),
 * which dispatches on m_level, while start and end events move between levels and m_skipDepth
 * swallows subtrees the reader does not take. Each object level keeps a bitmask of members seen
 * and a problem per member; when the object closes, the close* methods turn these into the first
 * error in check order and pass it up a rank. File entries are built only while building() holds,
 * and the first matching entry's list moves into m_selected for takeResult.
 */
#include "manifest_sax_reader.h"

#include "app_exception.h"
#include "duplicate_entries.h"
#include "manifest_values.h"

#include <limits>

using namespace manifest_values;

namespace {

// Mask bit of a Member in the seen sets; Sha256 is 7, so every taken member fits an unsigned.
constexpr unsigned bit(unsigned member) {
    return 1u << member;
}

// Indexed by Member, so this order must match the enum's.
constexpr std::string_view kMemberNames[] = {"osFileList", "os",   "fileList", "name",
                                             "fileSize",   "path", "url",      "sha256"};

} // namespace

ManifestSaxReader::ManifestSaxReader(std::string_view os)
    : m_label(os) {}

bool ManifestSaxReader::null() {
    return value(Kind::Null);
}

bool ManifestSaxReader::boolean(bool) {
    return value(Kind::Other);
}

bool ManifestSaxReader::number_integer(json::number_integer_t value) {
    m_integer = value;
    m_integerInRange = true;
    return this->value(Kind::Integer);
}

// Above INT64_MAX the number cannot be a fileSize: 18446744073709551615 leaves m_integerInRange
// false, so fileSize reports kOutOfRange instead of a wrapped negative.
bool ManifestSaxReader::number_unsigned(json::number_unsigned_t value) {
    m_integerInRange =
        value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    m_integer = m_integerInRange ? static_cast<std::int64_t>(value) : 0;
    return this->value(Kind::Integer);
}

bool ManifestSaxReader::number_float(json::number_float_t, const json::string_t&) {
    return value(Kind::Other);
}

// Only a pointer to the parser's buffer is kept; it is read at once inside value() and is not
// valid past the next token.
bool ManifestSaxReader::string(json::string_t& value) {
    m_text = &value;
    return this->value(Kind::String);
}

bool ManifestSaxReader::binary(json::binary_t&) {
    return value(Kind::Other);
}

bool ManifestSaxReader::start_object(std::size_t) {
    return value(Kind::Object);
}

bool ManifestSaxReader::start_array(std::size_t) {
    return value(Kind::Array);
}

// While skipping, a closing brace only unwinds one level of the skipped value; otherwise the
// current level says which object closed.
bool ManifestSaxReader::end_object() {
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return true;
    }
    if (m_level == Level::Root)
        closeRoot();
    else if (m_level == Level::Os)
        closeOs();
    else if (m_level == Level::File)
        closeFile();
    return true;
}

bool ManifestSaxReader::end_array() {
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return true;
    }
    if (m_level == Level::OsList)
        m_level = Level::Root;
    else if (m_level == Level::FileList)
        m_level = Level::Os;
    return true;
}

// Keys inside a skipped value must not touch the seen sets.
bool ManifestSaxReader::key(json::string_t& name) {
    if (m_skipDepth > 0)
        return true;
    m_member = memberFor(name);
    noteRepeated(m_member);
    return true;
}

bool ManifestSaxReader::parse_error(std::size_t, const std::string&,
                                    const nlohmann::detail::exception& error) {
    // The same texts as the reader of the whole document: a number too large for any numeric
    // type (1e999) arrives as out_of_range, everything else as a syntax error with its byte.
    if (const auto* syntax = dynamic_cast<const json::parse_error*>(&error))
        m_syntaxError = syntaxMessage(syntax->byte);
    else
        m_syntaxError = std::string(kInvalid) + kNumberOutOfRange;
    // Returning false stops sax_parse; takeResult then throws m_syntaxError, which outranks every
    // other problem.
    return false;
}

std::optional<std::vector<FileEntry>> ManifestSaxReader::takeResult() {
    // Only the first non-empty text is thrown, so a lower rank is never reported while a higher
    // one exists.
    for (const std::string* error : {&m_syntaxError, &m_repeatedError, &m_documentError}) {
        if (!error->empty())
            throw AppException(*error);
    }
    return std::move(m_selected);
}

bool ManifestSaxReader::failed() const {
    // Each of these makes takeResult throw (an OS error reaches m_documentError in closeRoot), so
    // entries kept after one would be wasted memory.
    return !m_firstOsError.empty() || !m_firstFileError.empty() || !m_repeatedError.empty();
}

ManifestSaxReader::Member ManifestSaxReader::memberFor(const std::string& name) const {
    // A name counts only at its own level: "name" in the root object or "os" in a file entry is
    // Ignored.
    if (m_level == Level::Root && name == kMemberNames[OsFileList])
        return OsFileList;
    if (m_level == Level::Os) {
        if (name == kMemberNames[Os])
            return Os;
        if (name == kMemberNames[FileListMember])
            return FileListMember;
    }
    if (m_level == Level::File) {
        for (unsigned member = Name; member <= Sha256; ++member) {
            if (name == kMemberNames[member])
                return static_cast<Member>(member);
        }
    }
    return Ignored;
}

void ManifestSaxReader::noteRepeated(Member member) {
    if (member == Ignored)
        return;
    // At a key, m_level is Root, Os or File, which picks that object's seen set. Only the first
    // repetition is kept: a second "os" in the first OS entry names osFileList[0].os with
    // kRepeated.
    unsigned& seen = m_level == Level::Root ? m_rootSeen
                     : m_level == Level::Os ? m_osSeen
                                            : m_fileSeen;
    if ((seen & bit(member)) != 0 && m_repeatedError.empty())
        m_repeatedError = message(memberWhere(member), kRepeated);
    seen |= bit(member);
}

std::string_view ManifestSaxReader::memberName(Member member) const {
    return kMemberNames[member];
}

std::string ManifestSaxReader::memberWhere(Member member) const {
    const std::string where = m_level == Level::Root ? std::string("belge")
                              : m_level == Level::Os ? osWhere(m_osIndex)
                                                     : fileWhere(m_osIndex, m_fileIndex);
    return where + "." + std::string(memberName(member));
}

bool ManifestSaxReader::value(Kind kind) {
    // In a skipped value only containers change the depth, since each has its own end event;
    // scalars are dropped.
    if (m_skipDepth > 0) {
        if (kind == Kind::Object || kind == Kind::Array)
            ++m_skipDepth;
        return true;
    }
    switch (m_level) {
    case Level::Document:
        documentValue(kind);
        break;
    case Level::Root:
        rootMember(kind);
        break;
    case Level::OsList:
        osListElement(kind);
        break;
    case Level::Os:
        osMember(kind);
        break;
    case Level::FileList:
        fileListElement(kind);
        break;
    case Level::File:
        fileMember(kind);
        break;
    case Level::Done:
        break;
    }
    return true;
}

// Depth 1 means the matching end_object or end_array brings the count back to zero and reading
// resumes; a scalar is a single event and needs no skipping.
void ManifestSaxReader::skipIfContainer(Kind kind) {
    if (kind == Kind::Object || kind == Kind::Array)
        m_skipDepth = 1;
}

void ManifestSaxReader::documentValue(Kind kind) {
    if (kind == Kind::Object) {
        m_level = Level::Root;
        return;
    }
    // A top-level array, text or number fails the read; a container is still skipped so its inner
    // events are ignored.
    m_documentError = std::string(kInvalid) + kTopLevel;
    m_level = Level::Done;
    skipIfContainer(kind);
}

void ManifestSaxReader::rootMember(Kind kind) {
    if (m_member == OsFileList) {
        if (kind == Kind::Array) {
            m_listProblem = nullptr;
            m_level = Level::OsList;
            return;
        }
        m_listProblem = kind == Kind::Null ? kNull : kNotArray;
    }
    skipIfContainer(kind);
}

void ManifestSaxReader::closeRoot() {
    m_level = Level::Done;
    // Checks in order: missing list, list of the wrong kind, then the first OS entry's problem,
    // which is empty when all entries were fine.
    if ((m_rootSeen & bit(OsFileList)) == 0)
        m_documentError = message("belge.osFileList", kMissing);
    else if (m_listProblem != nullptr)
        m_documentError = message("belge.osFileList", m_listProblem);
    else
        m_documentError = m_firstOsError;
}

void ManifestSaxReader::osListElement(Kind kind) {
    // Every element takes an index, object or not, so positions in messages match the document.
    m_osIndex = m_osCount++;
    if (kind != Kind::Object) {
        if (m_firstOsError.empty())
            m_firstOsError = message(osWhere(m_osIndex), kNotObject);
        skipIfContainer(kind);
        return;
    }
    m_level = Level::Os;
    m_osSeen = 0;
    m_os.clear();
    m_osProblem = nullptr;
    m_fileListProblem = nullptr;
    m_firstFileError.clear();
    m_build = false;
    m_fileCount = 0;
}

void ManifestSaxReader::osMember(Kind kind) {
    if (m_member == Os) {
        // Null gets kNull and any other non-text kNotText; only a text fills m_os.
        m_osProblem = kind == Kind::String ? nullptr : kind == Kind::Null ? kNull : kNotText;
        if (kind == Kind::String)
            m_os = *m_text;
    } else if (m_member == FileListMember) {
        if (kind == Kind::Array) {
            openFileList();
            return;
        }
        m_fileListProblem = kind == Kind::Null ? kNull : kNotArray;
    }
    skipIfContainer(kind);
}

// The entries are kept when this is the first OS entry with the label, or might be: an "os"
// written after "fileList" is known only at the end of the entry.
void ManifestSaxReader::openFileList() {
    m_level = Level::FileList;
    m_fileListProblem = nullptr;
    const bool osKnown = (m_osSeen & bit(Os)) != 0;
    // With the label "linux": an entry writing "fileList" before "os" is built and then confirmed
    // or dropped in closeOs; one whose "os" is already "win" builds nothing; once m_selected is
    // set, no later entry builds.
    m_build = !m_selected && (!osKnown || (m_osProblem == nullptr && m_os == m_label));
}

void ManifestSaxReader::closeOs() {
    m_level = Level::OsList;
    // Nothing for a member seen without a problem, kMissing for one not seen, else the recorded
    // problem.
    const auto problem = [&](Member member) -> std::string {
        const bool seen = (m_osSeen & bit(member)) != 0;
        const char* found = member == Os ? m_osProblem : m_fileListProblem;
        if (seen && found == nullptr)
            return {};
        return message(osWhere(m_osIndex) + "." + std::string(memberName(member)),
                       seen ? found : kMissing);
    };
    // os, then fileList, then the first file error: the check order, whatever order the document
    // writes them in.
    std::string error = problem(Os);
    if (error.empty())
        error = problem(FileListMember);
    if (error.empty())
        error = m_firstFileError;
    if (!error.empty()) {
        if (m_firstOsError.empty())
            m_firstOsError = std::move(error);
    } else if (building() && !m_selected && m_os == m_label) {
        m_selected = std::move(m_files);
        m_selectedIndex = m_osIndex;
    }
    // Swapping with an empty vector frees the capacity, so files of a non-matching entry are not
    // held while later entries are read.
    std::vector<FileEntry>().swap(m_files);
}

void ManifestSaxReader::fileListElement(Kind kind) {
    m_fileIndex = m_fileCount++;
    if (kind != Kind::Object) {
        if (m_firstFileError.empty())
            m_firstFileError = message(fileWhere(m_osIndex, m_fileIndex), kNotObject);
        skipIfContainer(kind);
        return;
    }
    m_level = Level::File;
    m_fileSeen = 0;
    for (std::string& problem : m_fileProblems)
        problem.clear();
    m_entry.name.clear();
    m_entry.fileSize = 0;
    m_entry.path.clear();
    m_entry.url.clear();
    m_entry.sha256.reset();
}

void ManifestSaxReader::fileMember(Kind kind) {
    // Skipping starts first, so a container under any member, taken or not, is passed over whole.
    skipIfContainer(kind);
    if (m_member == Ignored)
        return;
    // Name to Sha256 are 3 to 7, giving slots 0 to 4; clearing lets a member's latest value
    // decide.
    std::string& problem = m_fileProblems[m_member - Name];
    problem.clear();
    // A null sha256 is not kNull: it falls to the Sha256 branch and reports kNotText.
    if (kind == Kind::Null && m_member != Sha256) {
        problem = kNull;
    } else if (m_member == FileSize) {
        if (kind != Kind::Integer)
            problem = kNotInteger;
        else if (!m_integerInRange)
            problem = kOutOfRange;
        else
            m_entry.fileSize = m_integer;
    } else if (m_member == Sha256) {
        // A 64-digit hex text of either case passes; it is lowercased in place and moved out of
        // the parser's buffer only while building.
        if (kind != Kind::String)
            problem = kNotText;
        else if (!isDigest(*m_text))
            problem = kNotDigest;
        else if (building() && normaliseDigest(*m_text))
            m_entry.sha256 = std::move(*m_text);
    } else {
        textMember(kind,
                   m_member == Name   ? m_entry.name
                   : m_member == Path ? m_entry.path
                                      : m_entry.url,
                   problem);
    }
}

void ManifestSaxReader::textMember(Kind kind, std::string& target, std::string& problem) {
    // A wrong kind is reported before a control character is looked for.
    if (kind != Kind::String) {
        problem = kNotText;
    } else if (std::optional<std::string> found = textProblem(*m_text)) {
        problem = std::move(*found);
    } else if (building()) {
        // The parser clears its buffer before the next token, so the text can be taken.
        target = std::move(*m_text);
    }
}

void ManifestSaxReader::closeFile() {
    m_level = Level::FileList;
    // Members are checked in enum order, so the first failing one in that order is reported even
    // if the document writes it later; an absent sha256 is allowed.
    for (unsigned member = Name; member <= Sha256; ++member) {
        const bool seen = (m_fileSeen & bit(member)) != 0;
        const std::string& found = m_fileProblems[member - Name];
        if ((seen && found.empty()) || (!seen && member == Sha256))
            continue;
        if (m_firstFileError.empty()) {
            m_firstFileError = message(fileWhere(m_osIndex, m_fileIndex) + "." +
                                           std::string(memberName(static_cast<Member>(member))),
                                       seen ? std::string_view(found) : std::string_view(kMissing));
        }
        // One problem is enough: the entry is not kept, and only the first file error of the OS
        // entry is recorded.
        return;
    }
    if (building())
        m_files.push_back(std::move(m_entry));
}

std::optional<std::vector<FileEntry>> readManifestFor(std::string_view utf8Text,
                                                      std::string_view os, NameRules rules) {
    ManifestSaxReader reader(os);
    // The return value of sax_parse is not needed: a syntax error is stored by parse_error and
    // thrown by takeResult.
    ManifestSaxReader::json::sax_parse(utf8Text.data(), utf8Text.data() + utf8Text.size(), &reader);
    std::optional<std::vector<FileEntry>> files = reader.takeResult();
    // Duplicates are checked only among the selected entry's files, located by its index in
    // osFileList.
    if (files)
        checkDuplicateEntries(*files, rules, osWhere(reader.selectedIndex()));
    return files;
}
