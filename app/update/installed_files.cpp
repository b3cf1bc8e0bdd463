/*
 * Decides for each manifest entry whether its file must be downloaded or its archive expanded,
 * using the FileIndex read from the engine folder when the object is built. check compares the
 * file's status with the entry and with the index record, and hashes only when the record no
 * longer matches size, time and identity. recordInstalled and recordExpanded update records after
 * the caller installs or expands a file. save writes the index back only if something changed.
 */
#include "installed_files.h"

#include "app_exception.h"
#include "sha256_stream.h"
#include "work_directory.h"

#include <QFile>

namespace {

const QString indexName = QStringLiteral("index");

// A null record never matches, so a file with no record is treated as changed.
bool sameFile(const FileIndex::Record* record, const FileStatus& status) {
    return record && record->size == status.size && record->modifiedNs == status.modifiedNs &&
           record->identity == status.identity;
}

} // namespace

InstalledFiles::InstalledFiles(WorkDirectory& directory)
    : m_directory(directory)
    , m_index(FileIndex::parse(directory.readEngineFile(indexName))) {}

FileVerdict InstalledFiles::check(const FileEntry& entry, const QString& relative, bool archive) {
    FileVerdict verdict;
    const std::optional<FileStatus> status = m_directory.status(relative);
    // A missing file only needs a download; no blocker is set.
    if (!status) {
        verdict.needsDownload = true;
        return verdict;
    }
    if (status->kind != FileStatus::Kind::Regular) {
        verdict.needsDownload = true;
        const std::string shown = m_directory.absolute(relative).toStdString();
        verdict.blocker = status->kind == FileStatus::Kind::Folder
                              ? "Hedef bir klasör, dosyayla değiştirilemez: " + shown
                              : "Hedef normal bir dosya değil (bağlantı ya da aygıt), "
                                "değiştirilmez: " +
                                    shown;
        return verdict;
    }
    // Size is compared before any hashing, so a file of the wrong size is never read.
    if (status->size != entry.fileSize) {
        verdict.needsDownload = true;
        return verdict;
    }
    const FileIndex::Record* known = m_index.find(relative);
    const bool unchanged = sameFile(known, *status);
    if (entry.sha256) {
        // A matching record whose digest is empty (recorded without a hash) is hashed here as
        // well.
        QByteArray digest = unchanged ? known->sha256 : QByteArray();
        if (digest.isEmpty()) {
            digest = digestOf(relative);
            // The expanded flag carries over only when the record still matched. A file that
            // changed since its expansion loses the flag, so needsExpansion becomes true.
            m_index.put(relative, {status->size, status->modifiedNs, status->identity, digest,
                                   unchanged && known->expanded});
        }
        // The manifest's digest is lowered before comparing, so upper-case hex in the manifest is
        // accepted.
        if (digest != QByteArray::fromStdString(*entry.sha256).toLower()) {
            verdict.needsDownload = true;
            return verdict;
        }
    }
    // Entries without a SHA-256 reach this point without hashing. An archive whose record matches
    // and says expanded needs no expansion; any other archive does.
    verdict.needsExpansion = archive && !(unchanged && known->expanded);
    return verdict;
}

void InstalledFiles::recordInstalled(const QString& relative, const QByteArray& sha256) {
    const std::optional<FileStatus> status = m_directory.status(relative);
    if (status)
        m_index.put(relative, {status->size, status->modifiedNs, status->identity, sha256, false});
}

void InstalledFiles::recordExpanded(const QString& relative) {
    const FileIndex::Record* known = m_index.find(relative);
    const std::optional<FileStatus> status = m_directory.status(relative);
    if (!status)
        return;
    // The old digest is kept only while the record still describes the file on disk; otherwise it
    // stays empty, and the next check hashes the file.
    FileIndex::Record record{status->size, status->modifiedNs, status->identity, {}, true};
    if (sameFile(known, *status))
        record.sha256 = known->sha256;
    m_index.put(relative, std::move(record));
}

void InstalledFiles::save() {
    if (!m_index.changed())
        return;
    // Any std::exception from the write is swallowed.
    try {
        m_directory.writeEngineFile(indexName, m_index.serialize());
    } catch (const std::exception&) {
        // The index only saves work: without it the next run hashes the files again.
    }
}

QByteArray InstalledFiles::digestOf(const QString& relative) const {
    const std::unique_ptr<QFile> file = m_directory.openRegular(relative);
    Sha256Stream hash;
    // The buffer is 256 KiB and left uninitialised, since each read overwrites the part that is
    // then hashed.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 count = 0;
    // read returns 0 at the end and -1 on an error, and both end the loop. Only -1 throws below.
    while ((count = file->read(buffer.data(), buffer.size())) > 0)
        hash.add(buffer.constData(), count);
    if (count < 0)
        throw PlatformException(file->errorString().toStdString() + ": " +
                                m_directory.absolute(relative).toStdString());
    return hash.hexDigest();
}
