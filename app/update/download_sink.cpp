#include "download_sink.h"

SizeMismatch::SizeMismatch(const std::string& name, qint64 expected, qint64 received)
    : AppException(name + " boyut uyuşmazlığı. Beklenen: " + std::to_string(expected) +
                   ", Alınan: " + std::to_string(received)) {}

DownloadSink::DownloadSink(std::unique_ptr<QFile> part, std::string name, qint64 expectedSize,
                           bool hash, Progress progress)
    : m_part(std::move(part))
    , m_name(std::move(name))
    , m_expectedSize(expectedSize)
    , m_progress(std::move(progress)) {
    if (hash)
        m_hash.emplace();
}

void DownloadSink::begin(std::optional<qint64> contentLength) {
    if (contentLength && *contentLength != m_expectedSize)
        throw SizeMismatch(m_name, m_expectedSize, *contentLength);
    m_contentLength = contentLength;
}

void DownloadSink::write(const char* data, qint64 size) {
    if (m_received + size > m_expectedSize)
        throw SizeMismatch(m_name, m_expectedSize, m_received + size);
    // A write that stops short (a full disk takes what still fits) is retried, so that the
    // failing call reports the system's reason.
    for (qint64 written = 0; written < size;) {
        const qint64 count = m_part->write(data + written, size - written);
        if (count <= 0) {
            throw PlatformException((m_part->error() != QFileDevice::NoError
                                         ? m_part->errorString()
                                         : QStringLiteral("Dosyaya yazılamadı"))
                                        .toStdString() +
                                    ": " + m_part->fileName().toStdString());
        }
        written += count;
    }
    if (m_hash)
        m_hash->add(data, size);
    m_received += size;
    const qint64 expected = m_contentLength.value_or(m_expectedSize);
    m_progress(double(m_received) / double(expected > 0 ? expected : 1));
}

qint64 DownloadSink::finish() {
    if (!m_part->flush())
        throw PlatformException(m_part->errorString().toStdString());
    m_part->close();
    return m_received;
}
