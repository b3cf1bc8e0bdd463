#include "file_index.h"

#include <QList>

namespace {

constexpr char header[] = "velmorant-index 1\n";

} // namespace

FileIndex FileIndex::parse(const QByteArray& bytes) {
    FileIndex index;
    if (!bytes.startsWith(header))
        return index;
    // size \t modified \t identity \t sha256 \t expanded \t path (names hold no control
    // characters, so a tab or a line feed cannot occur in them).
    qsizetype at = sizeof(header) - 1;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        const QList<QByteArray> fields = bytes.mid(at, end - at).split('\t');
        at = end + 1;
        if (fields.size() != 6)
            continue;
        bool sizeOk = false;
        bool timeOk = false;
        Record record;
        record.size = fields[0].toLongLong(&sizeOk);
        record.modifiedNs = fields[1].toLongLong(&timeOk);
        const QList<QByteArray> identity = fields[2].split(':');
        if (identity.size() != 3)
            continue;
        record.identity = {identity[0].toULongLong(), identity[1].toULongLong(),
                           identity[2].toLongLong()};
        record.sha256 = fields[3];
        record.expanded = fields[4] == "1";
        if (sizeOk && timeOk && !fields[5].isEmpty())
            index.m_records[QString::fromUtf8(fields[5])] = std::move(record);
    }
    return index;
}

QByteArray FileIndex::serialize() const {
    QByteArray out(header);
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        const QString& relative = it.key();
        const Record& record = it.value();
        out += QByteArray::number(record.size) + '\t' + QByteArray::number(record.modifiedNs) +
               '\t' + QByteArray::number(record.identity.device) + ':' +
               QByteArray::number(record.identity.number) + ':' +
               QByteArray::number(record.identity.changedNs) + '\t' + record.sha256 + '\t' +
               (record.expanded ? "1" : "0") + '\t' + relative.toUtf8() + '\n';
    }
    return out;
}

const FileIndex::Record* FileIndex::find(const QString& relative) const {
    const auto found = m_records.constFind(relative);
    return found == m_records.cend() ? nullptr : &found.value();
}

void FileIndex::put(const QString& relative, Record record) {
    m_records[relative] = std::move(record);
    m_changed = true;
}

void FileIndex::remove(const QString& relative) {
    if (m_records.remove(relative) > 0)
        m_changed = true;
}
