#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>

struct z_stream_s;

// Undoes a response's Content-Encoding (gzip or deflate) as its body arrives, in bounded memory.
// The run asks for these encodings itself instead of leaving it to the HTTP client, which passes
// on a damaged or cut-off compressed body as a shorter one without a word; here a damaged body
// is a failure that says so.
class ContentDecoder {
public:
    using Output = std::function<void(const char* data, qint64 size)>;

    // `encoding`: the Content-Encoding header (empty or "identity" for none). Throws
    // AppException naming `name` for an encoding it does not know.
    ContentDecoder(const QByteArray& encoding, std::string name, Output output);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // The value of Accept-Encoding that matches what this class decodes.
    static QByteArray acceptedEncodings();

    bool decodes() const { return m_stream != nullptr; }
    // Throws AppException when the data cannot be decoded, and whatever the output throws.
    void add(const char* data, qint64 size);
    // The body has ended: throws AppException when the compressed stream is incomplete.
    void finish();

private:
    [[noreturn]] void fail(const std::string& reason) const;

    std::string m_name;
    QByteArray m_encoding;
    Output m_output;
    std::unique_ptr<z_stream_s> m_stream;
    QByteArray m_buffer;
    bool m_ended = false;
};
