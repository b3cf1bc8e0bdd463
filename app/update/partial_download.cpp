/*
 * Writes a download into "<target>.part" and replaces the target only when commit succeeds; the
 * destructor closes the file and deletes the partial file unless commit ran. The order is open,
 * then finish once the bytes are written, then commit.
 */
#include "partial_download.h"

#include "app_exception.h"
#include "update_platform.h"

#include <QFileInfo>

PartialDownload::PartialDownload(const QString& target)
    : m_target(target)
    , m_file(target + QStringLiteral(".part")) {}

PartialDownload::~PartialDownload() {
    if (m_file.isOpen())
        m_file.close();
    // Any throw before commit, including from commit itself, ends with the .part file removed
    // here.
    if (!m_committed)
        QFile::remove(m_file.fileName());
}

// Truncate starts over any .part file left from an interrupted download.
void PartialDownload::open() {
    // Chunks arrive in 64 KiB pieces: a second buffer in between would only copy them again.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw PlatformException(m_file.errorString().toStdString() + ": " +
                                m_file.fileName().toStdString());
}

qint64 PartialDownload::finish() {
    if (!m_file.flush())
        throw PlatformException(m_file.errorString().toStdString());
    m_file.close();
    // Returns the size on disk after closing, not a count of bytes written.
    return QFileInfo(m_file.fileName()).size();
}

void PartialDownload::commit(const ReplaceFileNote& note) {
    // replaceFile reports failure as a non-empty text. m_committed then stays false, so the
    // destructor deletes the partial file.
    const QString error = replaceFile(m_file.fileName(), m_target, note);
    if (!error.isEmpty())
        throw PlatformException(error.toStdString());
    m_committed = true;
}
