#include "manifest_body.h"

#include "app_exception.h"

#include <QList>
#include <QStringConverter>
#include <QStringDecoder>

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

QByteArray charsetParameter(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// Only real character set names count: Qt also accepts "System" and "Locale", which would make
// the result depend on the machine.
bool isUsableName(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return !name.isEmpty() && lower != "system" && lower != "locale";
}

// The character set the body is read in, by the rules above.
QByteArray chosenCharset(const QByteArray& contentType) {
    const QByteArray mediaType = contentType.split(';').value(0).trimmed().toLower();
    const QByteArray charset = charsetParameter(contentType);
    if (isUsableName(charset) && QStringDecoder(charset.constData()).isValid())
        return charset;
    if (charset.isEmpty() && mediaType == "application/json")
        return "UTF-8";
    return "ISO-8859-1";
}

[[noreturn]] void failInvalid(const QByteArray& charset) {
    throw AppException("Yapılandırma metni " + charset.toStdString() +
                       " karakter kümesinde geçersiz baytlar içeriyor.");
}

// Length of the valid UTF-8 sequence that starts at `at`, or 0: no overlong forms, no surrogates,
// nothing above U+10FFFF, nothing cut off (the rules of Qt's UTF-8 decoder).
std::size_t utf8SequenceLength(const unsigned char* bytes, std::size_t size, std::size_t at) {
    const unsigned char lead = bytes[at];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (size - at < length || bytes[at + 1] < low || bytes[at + 1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (bytes[at + i] < 0x80 || bytes[at + i] > 0xBF)
            return 0;
    }
    return length;
}

bool isValidUtf8(const QByteArray& body) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.constData());
    const auto size = static_cast<std::size_t>(body.size());
    for (std::size_t at = 0; at < size;) {
        // Manifests are nearly all ASCII: eight bytes at a time while no high bit is set.
        std::uint64_t word = 0;
        if (size - at >= sizeof word) {
            std::memcpy(&word, bytes + at, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                at += sizeof word;
                continue;
            }
        }
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(bytes, size, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

QByteArray latin1ToUtf8(const QByteArray& body) {
    QByteArray text;
    text.reserve(body.size());
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

} // namespace

QString decodeManifestBody(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray chosen = chosenCharset(contentType);
    QStringDecoder decoder(chosen.constData(), QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        failInvalid(chosen);
    return text;
}

QByteArray decodeManifestBodyUtf8(QByteArray body, const QByteArray& contentType) {
    const QByteArray chosen = chosenCharset(contentType);
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForName(chosen.constData());
    if (encoding == QStringConverter::Utf8) {
        if (!isValidUtf8(body))
            failInvalid(chosen);
        // Qt's decoder drops a byte-order mark at the start, and so does this one.
        if (body.startsWith("\xEF\xBB\xBF"))
            body.remove(0, 3);
        return body;
    }
    if (encoding == QStringConverter::Latin1)
        return latin1ToUtf8(body);
    // Other character sets are rare for a manifest; they take the way through UTF-16.
    return decodeManifestBody(body, contentType).toUtf8();
}
