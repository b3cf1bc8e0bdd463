#pragma once

#include <QByteArray>
#include <QString>

// The manifest response's body as text, by its Content-Type header: the "charset" parameter when
// that character set is known; UTF-8 for application/json without one; ISO-8859-1 otherwise
// (also without a header or for an unknown name). Bytes that are invalid in the chosen set throw
// AppException.
QString decodeManifestBody(const QByteArray& body, const QByteArray& contentType);

// The same text in UTF-8, for the manifest reader, without a UTF-16 copy: a UTF-8 body is only
// checked and comes back as it is (without a byte-order mark at the start), sharing its bytes;
// an ISO-8859-1 body is converted byte by byte. Only other character sets are decoded through
// UTF-16. Pass the body by std::move to keep its memory from being held twice.
QByteArray decodeManifestBodyUtf8(QByteArray body, const QByteArray& contentType);
