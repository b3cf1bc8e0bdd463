#pragma once

#include "file_index.h"
#include "manifest.h"

#include <QString>

#include <optional>
#include <string>

class WorkDirectory;

// What the check of one entry found.
struct FileVerdict {
    bool needsDownload = false;
    // An archive in place that has not been expanded since it was installed (an expansion that
    // failed or was interrupted is tried again).
    bool needsExpansion = false;
    // Why the target cannot be replaced (a folder, a link): the download fails before it starts.
    std::optional<std::string> blocker;
};

// The check of the installed files against the manifest: a file is up to date when it is a
// regular file of the listed size and, when the entry carries a SHA-256, of that content. Digests
// are kept in the index, so that only files that changed since the last run are read again.
class InstalledFiles {
public:
    explicit InstalledFiles(WorkDirectory& directory);

    // Throws AppException when a folder on the entry's path is a link or not a folder.
    FileVerdict check(const FileEntry& entry, const QString& relative, bool archive);
    // The file at `relative` is now the one with this digest (empty: not hashed).
    void recordInstalled(const QString& relative, const QByteArray& sha256);
    void recordExpanded(const QString& relative);
    // Stores the index when it changed; a file system that refuses it only costs time later.
    void save();

private:
    QByteArray digestOf(const QString& relative) const;

    WorkDirectory& m_directory;
    FileIndex m_index;
};
