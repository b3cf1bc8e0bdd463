/*
 * Checks a zip archive from its central directory before expansion, then checks the destination
 * before and after the expansion. inspect reads the directory, runs the per-member checks on every
 * member, holds the declared total to the limit, and then walks the members in order. On that walk
 * it gathers every path prefix into `paths` and each non-directory member into `files`, verifying
 * each member's data against its declared size. checkDestination then uses `paths` to refuse links
 * already on disk, and checkExpanded uses `files` once the tool has run. Every refusal goes
 * through refuse, so each message carries the common prefix.
 */
#include "archive_inspection.h"

#include "app_exception.h"
#include "entry_checks.h"
#include "zip_data_check.h"
#include "zip_directory.h"
#include "zip_format_error.h"
#include "zip_name_text.h"

#include <QHash>
#include <QSet>

#include <filesystem>
#include <system_error>

namespace {

const std::string failurePrefix = "Zip açma başarısız: ";

// Marked noreturn so callers such as readDirectory and the switch in checkMember can end without a
// return or a break.
[[noreturn]] void refuse(const std::string& reason) {
    throw AppException(failurePrefix + reason);
}

std::string quoted(const std::string& name) {
    return "\"" + printableName(name) + "\"";
}

// A name counts as holding a control character exactly when printableName changes it.
bool hasControlCharacter(const std::string& name) {
    return printableName(name) != name;
}

// Any byte at or above 0x80 makes the name non-ASCII; an empty name counts as ASCII.
bool isAscii(const std::string& name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Some versions of Expand-Archive trim the blanks around each component of a name.
bool hasPaddedComponent(const QString& path) {
    // For example, "a/ b/c" returns true, because " b" trims to "b". Empty components from "a//b"
    // trim to themselves and do not count.
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part != part.trimmed())
            return true;
    }
    return false;
}

// The entry that a member would be in the manifest: its folder below `folder`, and its name.
FileEntry entryFor(const QString& folder, const std::string& memberName) {
    // Trailing separators are dropped, so a directory member "app/bin/" splits into folder "app"
    // and name "bin".
    QString relative = QString::fromStdString(memberName);
    while (relative.endsWith(QLatin1Char('/')) || relative.endsWith(QLatin1Char('\\')))
        relative.chop(1);
    // The later separator of either kind wins, and the result is -1 when there is none. With
    // member "app/bin/x.dll" and folder "work", split is 7, inner is "app/bin", the name is
    // "x.dll" and the path is "work/app/bin".
    const qsizetype split =
        std::max(relative.lastIndexOf(QLatin1Char('/')), relative.lastIndexOf(QLatin1Char('\\')));
    const QString inner = split < 0 ? QString() : relative.left(split);
    // An absolute name stays absolute, for the check to say so.
    const bool absolute = relative.startsWith(QLatin1Char('/')) ||
                          relative.startsWith(QLatin1Char('\\')) ||
                          (relative.size() >= 2 && relative[1] == QLatin1Char(':'));
    FileEntry entry;
    entry.name = relative.mid(split + 1).toStdString();
    // The folder is used alone when the name has no folder part, and the name's folder alone when
    // `folder` is empty; only when both are present are they joined with "/".
    if (absolute || folder.isEmpty() || inner.isEmpty())
        entry.path = (absolute ? inner : folder + inner).toStdString();
    else
        entry.path = (folder + QLatin1Char('/') + inner).toStdString();
    return entry;
}

void checkMember(const ZipMember& member, const QString& folder, NameRules rules) {
    const std::string name = quoted(member.name);
    // The stored name and the Unicode path name are both checked; the null entry stands for a
    // member without a Unicode path.
    for (const std::string* candidate :
         {&member.name, member.unicodePathName ? &*member.unicodePathName : nullptr}) {
        if (candidate && hasControlCharacter(*candidate))
            refuse(quoted(*candidate) + " öğesinin adında denetim karakteri var.");
    }
    // No case needs a break, because refuse never returns.
    switch (member.kind()) {
    case ZipMember::Kind::SymbolicLink:
        refuse(name + " bir sembolik bağlantı; bağlantı içeren arşivler açılmaz.");
    case ZipMember::Kind::Special:
        refuse(name + " özel bir dosya (aygıt, FIFO ya da soket); bu tür öğeler açılmaz.");
    default:
        break;
    }
    if (member.isEncrypted())
        refuse(name + " şifreli; şifreli arşivler açılmaz.");
    // The low byte of the version is compared as tenths: 45 passes, and 63 is refused and reported
    // as "6.3".
    if ((member.versionNeeded & 0xFF) > 45) {
        refuse(name + " desteklenmeyen bir zip sürümü gerektiriyor (" +
               std::to_string((member.versionNeeded & 0xFF) / 10) + "." +
               std::to_string((member.versionNeeded & 0xFF) % 10) + ").");
    }
    // unzip writes under the Unicode path when there is one, Windows under the stored name:
    // both must pass.
    try {
        checkEntryPath(entryFor(folder, member.name), rules);
        if (member.unicodePathName)
            checkEntryPath(entryFor(folder, *member.unicodePathName), rules);
    } catch (const AppException& refusal) {
        refuse(refusal.what());
    }
}

// The member's path below the destination as the platform's tool writes it.
QString diskPath(const ZipMember& member, NameRules rules) {
    // Under Posix the Unicode path name is preferred when present; under Windows the stored name
    // is always used.
    const bool posix = rules == NameRules::Posix;
    QString path = QString::fromStdString(posix && member.unicodePathName ? *member.unicodePathName
                                                                          : member.name);
    // unzip turns backslashes into separators only in archives made on MS-DOS or Windows;
    // Windows takes both everywhere.
    if (!posix || member.host() == ZipMember::hostMsDos)
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Trailing slashes are removed, so a directory member "app/bin/" gives the same path as the
    // prefix "app/bin" of its files.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Adds every prefix of `path` once, in the order first seen. For "a/b/c" that is "a", "a/b" and
// "a/b/c". `seen` keeps a later member from adding a prefix again, and `inspection.paths` keeps
// the parents ahead of their children.
void addPaths(ArchiveInspection& inspection, QSet<QString>& seen, const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    QString prefix;
    for (const QString& part : parts) {
        prefix = prefix.isEmpty() ? part : prefix + QLatin1Char('/') + part;
        if (!seen.contains(prefix)) {
            seen.insert(prefix);
            inspection.paths.append(prefix);
        }
    }
}

// Only the member count is passed on as a directory limit; a format error becomes a refusal with
// the common prefix.
ZipDirectory readDirectory(const ByteSource& archive, const ArchiveLimits& limits) {
    ZipDirectory::Limits directoryLimits;
    directoryLimits.maxMembers = limits.maxMembers;
    try {
        return ZipDirectory::read(archive, directoryLimits);
    } catch (const ZipFormatError& error) {
        refuse(error.what());
    }
}

// The path is built from UTF-16, so non-ASCII names are not converted through the narrow encoding.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

// Every member passes checkMember before the size limit is checked, and the limit is checked
// before any member's data is read.
ArchiveInspection ArchiveInspection::inspect(const ByteSource& archive, const QString& folder,
                                             NameRules rules, const ArchiveLimits& limits) {
    const ZipDirectory directory = readDirectory(archive, limits);
    for (const ZipMember& member : directory.members())
        checkMember(member, folder, rules);
    ArchiveInspection inspection;
    inspection.expandedBytes = directory.totalUncompressedSize();
    // The declared total is compared before any data check, so an oversized archive is refused
    // without reading its members' data.
    if (inspection.expandedBytes > limits.maxExpandedBytes) {
        refuse("arşivin açılmış boyutu (" + std::to_string(inspection.expandedBytes) +
               " bayt) izin verilen en büyük boyutu (" + std::to_string(limits.maxExpandedBytes) +
               " bayt) aşıyor.");
    }
    QSet<QString> seen;
    for (const ZipMember& member : directory.members()) {
        const QString path = diskPath(member, rules);
        addPaths(inspection, seen, path);
        // A directory member adds its path prefixes but gets no data check and no entry in
        // `files`.
        if (member.kind() == ZipMember::Kind::Directory)
            continue;
        try {
            // Each member's data is checked against the central directory, at the directory's
            // offset, before anything is written.
            ZipDataCheck::verify(archive, member, directory.directoryOffset());
        } catch (const ZipFormatError& error) {
            refuse(error.what());
        }
        // A name is known when it has the UTF-8 flag, when its stored bytes are all ASCII, or
        // under Posix when a Unicode path name is present. Under Windows a padded component makes
        // it unknown in every case.
        const bool known = (member.hasUtf8Name() || isAscii(member.storedName) ||
                            (rules == NameRules::Posix && member.unicodePathName)) &&
                           !(rules == NameRules::Windows && hasPaddedComponent(path));
        // Members sharing a path each add an entry, in member order; checkExpanded decides which
        // size counts.
        inspection.files.append({path, member.uncompressedSize, known});
        // Only non-directory members count toward largestMember.
        inspection.largestMember = std::max(inspection.largestMember, member.uncompressedSize);
    }
    return inspection;
}

// symlink_status does not follow a link at the end of the path. The error is ignored, so a path
// that does not exist yet reads as not_found and passes. Since `paths` holds every prefix, a link
// at any intermediate folder is found as well.
void ArchiveInspection::checkDestination(const QString& destination) const {
    for (const QString& path : paths) {
        std::error_code error;
        const auto status =
            std::filesystem::symlink_status(fsPath(destination + '/' + path), error);
        if (status.type() == std::filesystem::file_type::symlink)
            refuse(quoted(path.toStdString()) + " hedefte bir bağlantının üzerinden yazılırdı.");
    }
}

void ArchiveInspection::checkExpanded(const QString& destination, NameRules rules) const {
    // Of several members with one name the last is what stays; Windows names ignore case.
    QHash<QString, std::uint64_t> lastSize;
    for (const File& file : files) {
        if (file.nameKnown)
            lastSize.insert(rules == NameRules::Windows ? file.path.toLower() : file.path,
                            file.size);
    }
    for (const File& file : files) {
        // A file whose name on disk cannot be predicted is not looked for.
        if (!file.nameKnown)
            continue;
        std::error_code error;
        const std::filesystem::path target = fsPath(destination + '/' + file.path);
        const auto status = std::filesystem::symlink_status(target, error);
        const std::uint64_t expected =
            lastSize.value(rules == NameRules::Windows ? file.path.toLower() : file.path);
        // A missing file, a directory, a link, or a failed size read all count as not expanded as
        // expected.
        if (status.type() != std::filesystem::file_type::regular ||
            std::filesystem::file_size(target, error) != expected || error) {
            refuse(quoted(file.path.toStdString()) + " arşivden beklendiği gibi açılmadı (" +
                   std::to_string(expected) + " baytlık bir dosya olmalıydı).");
        }
    }
}
