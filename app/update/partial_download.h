#pragma once

#include "update_platform.h"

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
    // Puts the part file in the target's place; `note` hears when the target is in use. Throws
    // PlatformException.
    void commit(const ReplaceFileNote& note = {});

private:
    QString m_target;
    QFile m_file;
    bool m_committed = false;
};
