#pragma once

#include <QFile>
#include <QString>

// A download in progress: the bytes go to "<target>.part" beside the target, which replaces the
// target only on commit(). Until then the target stays as it was; a part file that is not
// committed is removed when this object goes, whatever the reason.
class PartialDownload {
public:
    explicit PartialDownload(const QString& target);
    ~PartialDownload();
    PartialDownload(const PartialDownload&) = delete;
    PartialDownload& operator=(const PartialDownload&) = delete;

    // Creates or truncates the part file. Throws PlatformException.
    void open();
    QFile& file() { return m_file; }
    // Writes out and closes the part file; returns its length on disk. Throws PlatformException.
    qint64 finish();
    // Puts the part file in the target's place. Throws PlatformException.
    void commit();

private:
    QString m_target;
    QFile m_file;
    bool m_committed = false;
};
