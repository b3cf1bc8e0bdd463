// Bodies with a Content-Encoding: decoded in pieces, and a damaged one named as such.
#include "app_exception.h"
#include "content_decoder.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// `data` compressed with a gzip header (windowBits 31) or a zlib header (15).
QByteArray compressed(const QByteArray& data, int windowBits) {
    z_stream stream{};
    // windowBits 31 is 15 plus 16, which asks zlib for a gzip wrapper, and 15 gives a zlib
    // wrapper. Level 9 and memLevel 8.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is the worst-case size, so one Z_FINISH call must end the stream. The 32 extra
    // bytes add slack.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trims the buffer to the bytes deflate actually wrote.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Feeds `body` in pieces of `piece` bytes; returns what came out, or the failure's text.
std::string decode(const QByteArray& encoding, const QByteArray& body, qsizetype piece = 7) {
    QByteArray out;
    try {
        ContentDecoder decoder(encoding, "f.bin",
                               [&](const char* data, qint64 size) { out.append(data, size); });
        // The default piece of 7 bytes splits the gzip header across calls. qMin shortens the last
        // piece.
        for (qsizetype at = 0; at < body.size(); at += piece)
            decoder.add(body.constData() + at, qMin(piece, body.size() - at));
        decoder.finish();
    } catch (const AppException& failure) {
        // The "failed: " prefix keeps a failure's text from matching decoded output.
        return std::string("failed: ") + failure.what();
    }
    return out.toStdString();
}

} // namespace

TEST(ContentDecoder, DecodesGzipAndDeflateInPiecesAndNamesDamage) {
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "satır " + QByteArray::number(i) + "\n";
    const QByteArray gzip = compressed(text, 31);
    const std::string expected = text.toStdString();
    const std::string prefix = "failed: f.bin içeriği çözülemedi (Content-Encoding: gzip): ";

    EXPECT_EQ(decode("", text), expected);
    EXPECT_EQ(decode("identity", text), expected);
    EXPECT_EQ(decode("gzip", gzip), expected);
    // The encoding name is trimmed and matched regardless of case, and the body is fed one byte at
    // a time.
    EXPECT_EQ(decode(" GZIP ", gzip, 1), expected);
    EXPECT_EQ(decode("deflate", compressed(text, 15), 4096), expected);

    // A stream cut in half and one with bytes after its end each get their own message.
    EXPECT_EQ(decode("gzip", gzip.left(gzip.size() / 2)),
              prefix + "sıkıştırılmış veri eksik geldi");
    EXPECT_EQ(decode("gzip", gzip + "fazla"),
              prefix + "sıkıştırılmış verinin ardından fazladan bayt geldi");
    QByteArray damaged = gzip;
    // Flips bytes past the 10-byte gzip header. Only the prefix is checked, since the detail text
    // comes from the decoder.
    damaged[20] = char(damaged[20] ^ 0x5a);
    damaged[21] = char(damaged[21] ^ 0xa5);
    EXPECT_EQ(decode("gzip", damaged).rfind(prefix, 0), 0u) << decode("gzip", damaged);
    EXPECT_EQ(decode("gzip", "düz metin, sıkıştırılmamış").rfind(prefix, 0), 0u);
    // An unsupported encoding is named in the message and gets a fixed explanation.
    EXPECT_EQ(decode("br", "x"), "failed: f.bin içeriği çözülemedi (Content-Encoding: br): sunucu "
                                 "desteklenmeyen bir içerik kodlaması gönderdi");
}
