// A Content-Type (first line) and a body (the rest): decoding either gives text or fails with our
// own exception, and Latin-1, the fallback, takes every byte.
#include "app_exception.h"
#include "manifest_body.h"

#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? input : input.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);
    try {
        decodeManifestBody(body, contentType);
    } catch (const AppException&) {
    }
    const QString latin1 = decodeManifestBody(body, QByteArray());
    if (latin1.size() != body.size() || latin1 != QString::fromLatin1(body))
        std::abort();
    return 0;
}
