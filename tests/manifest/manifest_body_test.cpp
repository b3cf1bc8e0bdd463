// The manifest response's body as text, by its Content-Type header.
#include "app_exception.h"
#include "manifest_body.h"

#include <gtest/gtest.h>

TEST(ManifestBody, CharsetRules) {
    const QByteArray utf8 = "{\"n\":\"Ürün\"}";
    const QByteArray latin1 = QString::fromUtf8(utf8).toLatin1();
    const QString text = QString::fromUtf8(utf8);
    const QString utf8ReadAsLatin1 = QString::fromLatin1(utf8);
    struct Row {
        QByteArray contentType, body;
        QString expected;
    };
    const Row rows[] = {
        {"application/json", utf8, text},
        {"Application/JSON", utf8, text},
        {"application/json; charset=utf-8", utf8, text},
        {"text/plain;charset=\"UTF-8\"", utf8, text},
        {"text/plain; Charset=ISO-8859-1", latin1, text},
        {"application/json; charset=iso-8859-1", latin1, text},
        {"text/plain", utf8, utf8ReadAsLatin1},
        {"", utf8, utf8ReadAsLatin1},
        {"application/json; charset=no-such-set", utf8, utf8ReadAsLatin1},
        {"application/json; charset=System", utf8, utf8ReadAsLatin1},
        {"application/octet-stream", utf8, utf8ReadAsLatin1},
        {"application/json; charset=latin1", latin1, text},
        {"text/plain; charset=UTF-16LE", QByteArray("{\0}\0", 4), QStringLiteral("{}")},
        {"text/plain; charset=windows-1254", "\xfe\xdd", QStringLiteral("şİ")},
        // A byte-order mark at the start is dropped, one further on is kept.
        {"application/json", "\xef\xbb\xbf{}\xef\xbb\xbf", QStringLiteral("{}\ufeff")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.contentType.toStdString());
        EXPECT_EQ(decodeManifestBody(r.body, r.contentType), r.expected);
        // The reader's variant gives the same text without going through UTF-16 on the way.
        EXPECT_EQ(decodeManifestBodyUtf8(r.body, r.contentType), r.expected.toUtf8());
    }
    // Bytes that are not valid in the chosen set fail, including a sequence cut off at the end.
    EXPECT_THROW(decodeManifestBody(latin1, "application/json"), AppException);
    EXPECT_THROW(decodeManifestBody(utf8.left(utf8.indexOf('\xc3') + 1), "application/json"),
                 AppException);
}

TEST(ManifestBody, Utf8VariantRefusesWhatTheDecoderRefuses) {
    const QByteArray rows[] = {
        "\xff",
        "a\xc3",
        "\xc0\xaf",
        "\xe0\x80\xaf",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\xf8\x88\x80\x80\x80",
        "\x80",
        "\xe2\x82",
        "\xf0\x9f\x98",
    };
    for (const QByteArray& body : rows) {
        SCOPED_TRACE(body.toHex().toStdString());
        EXPECT_THROW(decodeManifestBody(body, "application/json"), AppException);
        try {
            decodeManifestBodyUtf8(body, "application/json");
            ADD_FAILURE() << "accepted";
        } catch (const AppException& e) {
            EXPECT_STREQ(e.what(), "Yapılandırma metni UTF-8 karakter kümesinde geçersiz baytlar "
                                   "içeriyor.");
        }
    }
    // The largest code point, a noncharacter and the last one before the surrogates pass.
    const QByteArray valid = "\xf4\x8f\xbf\xbf\xef\xbf\xbe\xed\x9f\xbf";
    EXPECT_EQ(decodeManifestBodyUtf8(valid, "application/json"),
              decodeManifestBody(valid, "application/json").toUtf8());
}

TEST(ManifestBody, AUtf8BodyIsNotCopied) {
    const QByteArray body(1 << 20, 'a');
    const QByteArray text = decodeManifestBodyUtf8(body, "application/json");
    EXPECT_EQ(text.constData(), body.constData());
}
