#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;

// Which file a name stands for: device and file number, and the time of the last change of either
// content or metadata. A file put in place of another, or written to, has another identity.
struct FileIdentity {
    quint64 device = 0;
    quint64 number = 0;
    qint64 changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A name below the work directory, seen without following links.
struct FileStatus {
    enum class Kind { Regular, Folder, Link, Other };
    Kind kind = Kind::Other;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    FileIdentity identity;
};

// The per-user work directory and every file operation of the run inside it. Paths below the
// root are relative and "/"-separated. Nothing below the root is reached through a link: every
// folder on a path must be a real folder, and files are opened without following links and only
// when they are regular files (a FIFO or a device would block or leak the run's writes).
//
// The engine keeps its own files in a folder of the work directory (engineFolderName): the lock,
// the part files of downloads in progress and the index of checked files.
class WorkDirectory {
public:
    explicit WorkDirectory(QString root);
    ~WorkDirectory();
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

    // The root as the user sees it.
    const QString& root() const { return m_root; }
    // root + "/" + relative.
    QString absolute(const QString& relative) const;

    // Creates the root with its missing parents (the folders above the root are the user's own).
    // Throws PlatformException.
    void open();
    // Makes the engine's folder and takes the lock that keeps a second updater out of this work
    // directory until the process ends. Throws AppException when another process holds it.
    void lock();
    // The work directory is on a read-only file system (found by lock()): nothing can change in
    // it, and the engine keeps no files of its own there.
    bool readOnly() const;

    // Makes every folder of `relativeFolder` exist as a real folder. Throws AppException when a
    // component is a link or not a folder.
    void ensureFolder(const QString& relativeFolder);
    // What is at `relative`; nothing when it (or a folder on its way) does not exist.
    std::optional<FileStatus> status(const QString& relative) const;
    // A regular file opened for reading. Throws.
    std::unique_ptr<QFile> openRegular(const QString& relative) const;
    // The session log, opened for appending; nothing when it is not a regular file or cannot be
    // opened.
    std::unique_ptr<QFile> openLog(const QString& name);

    // A new, empty part file in the engine's folder, created exclusively. Throws.
    std::unique_ptr<QFile> createPart(const QString& partName);
    // The part file as an earlier attempt left it, opened for reading and writing at its start
    // (a download continues where it stopped); created empty when absent. Throws.
    std::unique_ptr<QFile> openPart(const QString& partName);
    // Puts the part file in the place of `relativeTarget`. Throws.
    void commitPart(const QString& partName, const QString& relativeTarget);
    // Also removes a note (below) of that name.
    void removePart(const QString& partName);
    // Status of a part file.
    std::optional<FileStatus> partStatus(const QString& partName) const;
    // A small file beside the part files (what a part file's download needs to continue); an
    // absent or unreadable one reads as empty. Writing is best effort: without the note the
    // download starts over.
    QByteArray readPartNote(const QString& name) const;
    void writePartNote(const QString& name, const QByteArray& bytes);

    // Reads and replaces (atomically) a small file of the engine's own. An absent file reads as
    // empty.
    QByteArray readEngineFile(const QString& name) const;
    void writeEngineFile(const QString& name, const QByteArray& bytes);

    // Gives the owner the right to run the regular file at `relative`. Throws.
    void setExecutable(const QString& relative);
    // Where the steps of replacing a file that is in use are told (Windows waits for such a
    // file, then moves it aside); the session log.
    void setNotes(std::function<void(const QString&)> notes) { m_notes = std::move(notes); }

    // Bytes free for the user on the work directory's file system; nothing when unknown.
    std::optional<qint64> freeSpace() const;

private:
    struct Handles;
    QString m_root;
    std::unique_ptr<Handles> m_handles;
    std::function<void(const QString&)> m_notes;
};
