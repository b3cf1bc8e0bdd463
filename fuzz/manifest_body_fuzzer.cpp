// A Content-Type (first line) and a body (the rest): decoding either gives text or fails with our
// own exception, and Latin-1, the fallback, takes every byte. The reader's UTF-8 variant gives
// the same text, or the same failure.
#include "app_exception.h"
#include "manifest_body.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? input : input.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);
    QByteArray viaUtf16;
    std::string failure;
    try {
        viaUtf16 = decodeManifestBody(body, contentType).toUtf8();
    } catch (const AppException& e) {
        failure = e.what();
    }
    try {
        if (decodeManifestBodyUtf8(body, contentType) != viaUtf16 || !failure.empty())
            std::abort();
    } catch (const AppException& e) {
        if (failure != e.what())
            std::abort();
    }
    const QString latin1 = decodeManifestBody(body, QByteArray());
    if (latin1.size() != body.size() || latin1 != QString::fromLatin1(body))
        std::abort();
    return 0;
}
