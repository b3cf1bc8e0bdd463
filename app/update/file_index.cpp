/*
 * Reads and writes the index as a header line followed by one tab-separated line per file, held in
 * a hash keyed by relative path. parse works on views into the input bytes without copying lines,
 * skips any line it cannot read, and leaves m_changed false. put and remove set m_changed, so a
 * caller can skip writing an index that did not change. serialize writes the fields in the same
 * order that parse reads them.
 */
#include "file_index.h"

#include <QByteArrayView>

#include <charconv>
#include <utility>

namespace {

// The header must match exactly. Any other first line, including another version number, makes
// parse return an empty index.
constexpr char header[] = "velmorant-index 1\n";

// The field of `line` up to `separator` (all of it when there is none); `line` moves past it.
QByteArrayView nextField(QByteArrayView& line, char separator) {
    // With no separator the whole rest is returned and `line` becomes empty. For "12\t34" with
    // '\t', the first call returns "12" and leaves "34", and the second call returns "34" and
    // leaves nothing.
    const qsizetype end = line.indexOf(separator);
    if (end < 0)
        return std::exchange(line, QByteArrayView());
    const QByteArrayView field = line.first(end);
    line = line.sliced(end + 1);
    return field;
}

// The whole text must be used up, so "", "12x" and a value too large for Number
// (result_out_of_range) all fail.
template <typename Number> bool readNumber(QByteArrayView text, Number& value) {
    const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.isEmpty() && error == std::errc() && last == text.data() + text.size();
}

} // namespace

FileIndex FileIndex::parse(const QByteArray& bytes) {
    FileIndex index;
    if (!bytes.startsWith(header))
        return index;
    // size \t modified \t device:number:changed \t sha256 \t expanded \t path (names hold no
    // control characters, so a tab or a line feed cannot occur in them). Read in place: the
    // index of a large installation is read at every start.
    QByteArrayView rest = QByteArrayView(bytes).sliced(sizeof(header) - 1);
    // The number of line feeds is an upper bound on the number of records.
    index.m_records.reserve(rest.count('\n'));
    while (!rest.isEmpty()) {
        QByteArrayView line = nextField(rest, '\n');
        const QByteArrayView size = nextField(line, '\t');
        const QByteArrayView modified = nextField(line, '\t');
        // Not const: device and number are taken from it, and what remains is read as changedNs.
        // For "5:77:123", device is 5, number is 77 and the rest is "123".
        QByteArrayView identity = nextField(line, '\t');
        const QByteArrayView sha256 = nextField(line, '\t');
        const QByteArrayView expanded = nextField(line, '\t');
        const QByteArrayView path = line;
        const QByteArrayView device = nextField(identity, ':');
        const QByteArrayView number = nextField(identity, ':');
        Record record;
        // A tab left in the path means the line had more than six fields. A line with too few
        // fields leaves some views empty, and readNumber rejects them.
        if (path.isEmpty() || path.contains('\t') || !readNumber(size, record.size) ||
            !readNumber(modified, record.modifiedNs) ||
            !readNumber(device, record.identity.device) ||
            !readNumber(number, record.identity.number) ||
            !readNumber(identity, record.identity.changedNs)) {
            continue;
        }
        record.sha256 = sha256.toByteArray();
        // Any value other than exactly "1" reads as not expanded.
        record.expanded = expanded == "1";
        // When a path appears twice, insert replaces the earlier record, so the last line wins.
        index.m_records.insert(QString::fromUtf8(path), std::move(record));
    }
    return index;
}

QByteArray FileIndex::serialize() const {
    QByteArray out(header);
    // QHash has no fixed order, so the lines may come out in a different order each time the index
    // is saved.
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
    // The pointer points into the hash and may not survive a later put or remove.
    return found == m_records.cend() ? nullptr : &found.value();
}

void FileIndex::put(const QString& relative, Record record) {
    m_records[relative] = std::move(record);
    // Set even when the stored record equals the old one.
    m_changed = true;
}

void FileIndex::remove(const QString& relative) {
    // Removing a path that has no record leaves m_changed as it was.
    if (m_records.remove(relative) > 0)
        m_changed = true;
}
