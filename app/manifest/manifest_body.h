#pragma once

#include <string>

#include <QByteArray>
#include <QString>

// The manifest response's body as text, by its Content-Type header: the "charset" parameter when
// that character set is known; UTF-8 for application/json without one; ISO-8859-1 otherwise
// (also without a header or for an unknown name). Bytes that are invalid in the chosen set throw
// AppException.
QString decodeManifestBody(const QByteArray& body, const QByteArray& contentType);

// The same text in UTF-8, for the manifest reader. UTF-8 bodies are only checked and ISO-8859-1
// bodies converted byte by byte, so a large body costs one copy, not a UTF-16 text as well; only
// other character sets are decoded through UTF-16.
std::string decodeManifestBodyUtf8(const QByteArray& body, const QByteArray& contentType);
