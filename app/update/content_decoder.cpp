/*
 * Decodes gzip or deflate response bodies piece by piece with zlib inflate. The constructor
 * chooses between pass-through and an inflate stream from the header, add runs each piece through
 * a 64 KiB buffer into the Output callback, and finish reports a stream that never reached its
 * end. Every failure throws through fail, which names the body and the encoding.
 */
#include "content_decoder.h"

#include "app_exception.h"

#include <zlib.h>

ContentDecoder::ContentDecoder(const QByteArray& encoding, std::string name, Output output)
    : m_name(std::move(name))
    , m_encoding(encoding.trimmed().toLower())
    , m_output(std::move(output)) {
    // The header is trimmed and lowercased first, so " GZip " decodes as gzip.
    if (m_encoding.isEmpty() || m_encoding == "identity")
        return;
    if (m_encoding != "gzip" && m_encoding != "x-gzip" && m_encoding != "deflate")
        fail("sunucu desteklenmeyen bir içerik kodlaması gönderdi");
    m_stream = std::make_unique<z_stream_s>();
    // 32 + 15: a gzip or a zlib header, told apart by the data itself.
    if (inflateInit2(m_stream.get(), 32 + MAX_WBITS) != Z_OK)
        fail("zlib başlatılamadı");
    m_buffer.resize(64 * 1024);
}

ContentDecoder::~ContentDecoder() {
    if (m_stream)
        inflateEnd(m_stream.get());
}

QByteArray ContentDecoder::acceptedEncodings() {
    return QByteArrayLiteral("gzip, deflate");
}

void ContentDecoder::add(const char* data, qint64 size) {
    if (!m_stream) {
        m_output(data, size);
        return;
    }
    if (m_ended) {
        if (size > 0)
            fail("sıkıştırılmış verinin ardından fazladan bayt geldi");
        return;
    }
    m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    m_stream->avail_in = static_cast<uInt>(size);
    // Each pass refills the same buffer and hands what inflate produced to the output before the
    // next pass.
    while (m_stream->avail_in > 0 && !m_ended) {
        m_stream->next_out = reinterpret_cast<Bytef*>(m_buffer.data());
        m_stream->avail_out = static_cast<uInt>(m_buffer.size());
        const int result = inflate(m_stream.get(), Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            fail(m_stream->msg ? m_stream->msg : "bozuk sıkıştırılmış veri");
        const qint64 produced = m_buffer.size() - m_stream->avail_out;
        if (produced > 0)
            m_output(m_buffer.constData(), produced);
        m_ended = result == Z_STREAM_END;
        // Z_BUF_ERROR with nothing produced means inflate can make no progress, and the loop stops
        // instead of spinning.
        if (result == Z_BUF_ERROR && produced == 0)
            break;
    }
    // Bytes after the end of the stream fail whether they arrive in the same piece or in a later
    // one.
    if (m_ended && m_stream->avail_in > 0)
        fail("sıkıştırılmış verinin ardından fazladan bayt geldi");
}

void ContentDecoder::finish() {
    if (m_stream && !m_ended)
        fail("sıkıştırılmış veri eksik geldi");
}

void ContentDecoder::fail(const std::string& reason) const {
    throw AppException(m_name + " içeriği çözülemedi (Content-Encoding: " +
                       m_encoding.toStdString() + "): " + reason);
}
