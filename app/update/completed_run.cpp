/*
 * Keeps the engine's record of the last completed run as a text file in the work directory. The
 * record is a header line, then one line per file with its size, its digest or "-", and its place.
 * remember writes the text from recordOf, forget replaces it with an empty record, read parses it
 * and treats any failure as no record, and firstChanged rechecks each recorded file through
 * InstalledFiles.
 */
#include "completed_run.h"

#include "installed_files.h"
#include "work_directory.h"

#include <exception>

namespace {

const QString recordName = QStringLiteral("completed");
const QByteArray header = "completed run 1";

// Only lowercase hex is accepted. recordOf lowercases each digest before writing, so its own
// output passes.
bool isHexDigest(const QByteArray& text) {
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

std::optional<CompletedRun> CompletedRun::read(const WorkDirectory& directory) {
    try {
        return parse(directory.readEngineFile(recordName));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CompletedRun::forget(WorkDirectory& directory) {
    // An empty record reads as none; writing it works wherever writing the record does.
    directory.writeEngineFile(recordName, QByteArray());
}

void CompletedRun::remember(WorkDirectory& directory, const std::vector<FileEntry>& files) {
    directory.writeEngineFile(recordName, recordOf(files));
}

// One line a file: size, digest or "-", and the place, which may hold spaces but no line break.
// Written straight from the entries: a release of 100,000 files is recorded at every run.
QByteArray CompletedRun::recordOf(const std::vector<FileEntry>& files) {
    QByteArray text = header + '\n';
    // About 100 bytes are reserved per file, so the text is not regrown line by line.
    text.reserve(text.size() + qsizetype(files.size()) * 100);
    for (const FileEntry& entry : files) {
        text += QByteArray::number(qint64(entry.fileSize));
        text += ' ';
        // A missing digest is written as "-", which parse turns back into an empty sha256.
        text += entry.sha256 ? QByteArray::fromStdString(*entry.sha256).toLower() : "-";
        text += ' ';
        if (!entry.path.empty()) {
            text.append(entry.path.data(), qsizetype(entry.path.size()));
            text += '/';
        }
        text.append(entry.name.data(), qsizetype(entry.name.size()));
        text += '\n';
    }
    return text;
}

std::optional<QString> CompletedRun::firstChanged(InstalledFiles& installed) const {
    for (const File& file : files) {
        FileEntry entry;
        entry.fileSize = file.size;
        if (!file.sha256.isEmpty())
            entry.sha256 = file.sha256.toStdString();
        // A place ending in ".zip" is checked as an archive.
        const bool archive = file.relative.endsWith(QLatin1String(".zip"));
        try {
            const FileVerdict verdict = installed.check(entry, file.relative, archive);
            if (verdict.needsDownload || verdict.needsExpansion)
                return file.relative;
        } catch (const std::exception&) {
            return file.relative;
        }
    }
    return std::nullopt;
}

std::optional<CompletedRun> CompletedRun::parse(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    // The text must end with a line break, which leaves an empty last item after the split. An
    // empty record splits into one item and is refused. "completed run 1\n" gives two items and a
    // run with no files.
    if (lines.size() < 2 || lines.front() != header || !lines.back().isEmpty())
        return std::nullopt;
    lines.removeLast();
    CompletedRun run;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        // The place begins after the second space, so it may hold spaces itself; a line with
        // nothing after the second space is refused.
        if (second < 0 || second + 1 >= line.size())
            return std::nullopt;
        bool number = false;
        File file;
        file.size = line.left(first).toLongLong(&number);
        file.sha256 = line.mid(first + 1, second - first - 1);
        file.relative = QString::fromUtf8(line.mid(second + 1));
        // A size that is not a number, or is negative, makes the whole record unreadable.
        if (!number || file.size < 0)
            return std::nullopt;
        if (file.sha256 == "-")
            file.sha256.clear();
        else if (!isHexDigest(file.sha256))
            return std::nullopt;
        run.files.push_back(std::move(file));
    }
    return run;
}
