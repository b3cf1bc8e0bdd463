#pragma once

#include "manifest.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class InstalledFiles;
class WorkDirectory;

// The record of the last run that brought every listed file in line (kept in the engine's
// folder): the files it installed with their sizes and digests. It is taken away when a run
// starts to change files and written again when a run has completed, so it exists only while the
// work directory holds a whole release.
class CompletedRun {
public:
    struct File {
        QString relative;
        qint64 size = 0;
        // Lowercase hex SHA-256; empty when the manifest gave none.
        QByteArray sha256;
    };

    // The record in the work directory; nothing when there is none or it cannot be read.
    static std::optional<CompletedRun> read(const WorkDirectory& directory);
    static void forget(WorkDirectory& directory);
    // Records the listed `files` as completed.
    static void remember(WorkDirectory& directory, const std::vector<FileEntry>& files);

    // The first recorded file that is no longer in place as that run left it (by size, and by
    // digest where there is one, through the index of checked files); nothing when all are.
    std::optional<QString> firstChanged(InstalledFiles& installed) const;

    // The stored form of the record of `files`, and its reading.
    static QByteArray recordOf(const std::vector<FileEntry>& files);
    static std::optional<CompletedRun> parse(const QByteArray& bytes);

    std::vector<File> files;
};
