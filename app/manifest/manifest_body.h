#pragma once

#include <QByteArray>
#include <QString>

// The manifest response's body as text, by its Content-Type header: the "charset" parameter when
// that character set is known; UTF-8 for application/json without one; ISO-8859-1 otherwise
// (also without a header or for an unknown name). Bytes that are invalid in the chosen set throw
// AppException.
QString decodeManifestBody(const QByteArray& body, const QByteArray& contentType);
