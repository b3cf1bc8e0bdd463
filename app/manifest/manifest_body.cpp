#include "manifest_body.h"

#include "app_exception.h"

#include <QList>
#include <QStringDecoder>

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

} // namespace

QString decodeManifestBody(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray mediaType = contentType.split(';').value(0).trimmed().toLower();
    const QByteArray charset = charsetParameter(contentType);

    QByteArray chosen = "ISO-8859-1";
    if (isUsableName(charset) && QStringDecoder(charset.constData()).isValid())
        chosen = charset;
    else if (charset.isEmpty() && mediaType == "application/json")
        chosen = "UTF-8";

    QStringDecoder decoder(chosen.constData(), QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        throw AppException("Yapılandırma metni " + chosen.toStdString() +
                           " karakter kümesinde geçersiz baytlar içeriyor.");
    }
    return text;
}
