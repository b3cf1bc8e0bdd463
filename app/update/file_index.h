#pragma once

#include "work_directory.h"

#include <QByteArray>
#include <QString>

#include <QHash>

// What the run knew of each installed file when it last looked: its size, modification time and
// identity, the SHA-256 of its bytes, and for an archive whether it was expanded. A file whose
// size, time and identity still match is not hashed again, so a check of an up-to-date
// installation reads no file. Stored in the engine's folder as text, one line a file.
class FileIndex {
public:
    struct Record {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        FileIdentity identity;
        QByteArray sha256;
        bool expanded = false;
    };

    // Reads the stored form; lines that cannot be read are left out.
    static FileIndex parse(const QByteArray& bytes);
    QByteArray serialize() const;

    const Record* find(const QString& relative) const;
    void put(const QString& relative, Record record);
    void remove(const QString& relative);
    bool changed() const { return m_changed; }

private:
    QHash<QString, Record> m_records;
    bool m_changed = false;
};
