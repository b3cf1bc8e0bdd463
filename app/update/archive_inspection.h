#pragma once

#include "archive_limits.h"
#include "byte_source.h"
#include "name_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// What an archive will write, established before anything is written. Every failure throws
// AppException with "Zip açma başarısız: " and a Turkish reason that names the member.
struct ArchiveInspection {
    // A file the expansion writes, relative to the destination ("/"-separated), with the size
    // its last member of that name declares.
    struct File {
        QString path;
        std::uint64_t size = 0;
        // False where the tool's name on disk cannot be told from the archive: a name without
        // the UTF-8 flag holding bytes above 0x7F (unzip writes it in its own encoding, Windows
        // in the OEM code page), or under Windows a component with blanks around it.
        bool nameKnown = true;
    };

    std::uint64_t expandedBytes = 0;
    std::uint64_t largestMember = 0;
    QList<File> files;
    // Every folder and file the expansion creates or enters, relative to the destination.
    QStringList paths;

    // Reads the central directory and refuses: link members, special files, encrypted members,
    // names with control characters, members that leave the work directory or reach the
    // engine's own files (checkEntryPath, with the member's folder below `folder`, the
    // destination's place in the work directory), an expanded total above the limit, and any
    // member whose data would not expand to exactly its declared size (ZipDataCheck).
    static ArchiveInspection inspect(const ByteSource& archive, const QString& folder,
                                     NameRules rules, const ArchiveLimits& limits);

    // Refuses a member path that passes through or ends at a link already in `destination`: the
    // tool would follow it. Follows no link itself.
    void checkDestination(const QString& destination) const;

    // After the expansion: every file written is a regular file of its declared size.
    void checkExpanded(const QString& destination, NameRules rules) const;
};
