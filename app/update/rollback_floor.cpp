/*
 * Keeps the rollback floor in the engine file "signed-at" as decimal seconds plus a newline. read
 * treats an unreadable file, non-numeric text or a negative number all as no floor, and raise
 * never lowers the floor.
 */
#include "rollback_floor.h"

#include "work_directory.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace {
const QString floorName = QStringLiteral("signed-at");
} // namespace

std::optional<std::int64_t> RollbackFloor::read(const WorkDirectory& directory) {
    try {
        const QByteArray text = directory.readEngineFile(floorName).trimmed();
        bool number = false;
        const qint64 seconds = text.toLongLong(&number);
        if (number && seconds >= 0)
            return seconds;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void RollbackFloor::raise(WorkDirectory& directory, std::int64_t signedAt) {
    const std::optional<std::int64_t> current = read(directory);
    // Equal times are skipped too, so re-installing the same signed manifest does not rewrite the
    // file.
    if (current && *current >= signedAt)
        return;
    directory.writeEngineFile(floorName, QByteArray::number(qint64(signedAt)) + '\n');
}
