// The run's two kinds of request: the manifest, read whole, and the downloads, streamed to disk.
#include "updater.h"

#include "app_exception.h"
#include "http_client_factory.h"
#include "sha256_stream.h"
#include "update_screen.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <memory>
#include <optional>

namespace {

constexpr qint64 manifestSizeLimit = 64 * 1024 * 1024;
constexpr qint64 chunkSize = 64 * 1024;

// Writes all `size` bytes. A write that stops short (a full disk takes what still fits) is
// retried, so that the failing call reports the system's reason instead of an unknown error.
bool writeAll(QFile& file, const char* data, qint64 size, QString& error)
{
    qint64 written = 0;
    while (written < size) {
        const qint64 count = file.write(data + written, size - written);
        if (count <= 0) {
            error = file.error() != QFileDevice::NoError
                        ? file.errorString()
                        : QStringLiteral("Dosyaya yazılamadı: ") + file.fileName();
            return false;
        }
        written += count;
    }
    return true;
}
constexpr int maxRedirects = 5;

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, DeleteLater>;

QNetworkRequest getRequest(const QString& url) {
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    return request;
}

// Qt reports HTTP error statuses as errors too. Those are answers, not failures: the caller looks
// at the status code itself. Anything else (no connection, TLS, a body broken off) is a failure.
bool transferFailed(const QNetworkReply& reply) {
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return false;
    const bool answered = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const bool statusError =
        (error >= QNetworkReply::ContentAccessDenied &&
         error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    return !(answered && statusError);
}

} // namespace

QCoro::Task<Updater::ManifestResponse> Updater::fetchManifest() {
    QNetworkRequest request = getRequest(m_options.manifestUrl);
    // A CDN may otherwise hand out a stale manifest long after a release.
    request.setRawHeader("Cache-Control", "no-cache");

    const std::unique_ptr<QNetworkAccessManager, DeleteLater> client(
        HttpClientFactory::current().createHttpClient());
    const ReplyPointer reply(client->get(request));

    ManifestResponse response;
    bool tooLarge = false;
    QObject guard;
    const auto refuse = [&] {
        tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &guard, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > manifestSizeLimit)
            refuse();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &guard, [&] {
        response.body += reply->readAll();
        if (response.body.size() > manifestSizeLimit)
            refuse();
    });

    co_await qCoro(reply.get()).waitForFinished();
    if (tooLarge)
        throw AppException("Yapılandırma dosyası 64 MiB sınırını aşıyor; indirme durduruldu.");
    response.body += reply->readAll();
    if (transferFailed(*reply))
        throw PlatformException(reply->errorString().toStdString());
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.contentType = reply->rawHeader("Content-Type");
    co_return response;
}

QCoro::Task<QByteArray> Updater::receiveInto(QNetworkAccessManager& client, const FileEntry& entry,
                                             QFile& file) {
    const ReplyPointer reply(client.get(getRequest(QString::fromStdString(entry.url))));
    // A small read buffer keeps memory flat whatever the file size, and measured fastest.
    reply->setReadBufferSize(qEnvironmentVariableIsSet("EXP_RBS") ? qEnvironmentVariableIntValue("EXP_RBS") : chunkSize);

    QObject guard;
    bool timedOut = false;
    QString writeError;
    QTimer headLimit;
    headLimit.setSingleShot(true);
    QObject::connect(&headLimit, &QTimer::timeout, &guard, [&] {
        timedOut = true;
        reply->abort();
    });
    // The limit covers each response head; a redirect starts a new request.
    QObject::connect(reply.get(), &QNetworkReply::redirected, &headLimit,
                     qOverload<>(&QTimer::start));
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &headLimit, &QTimer::stop);
    headLimit.start(m_options.responseHeadLimit);

    // Hashing costs as much as the transfer itself: only when there is a digest to compare with.
    const bool hashWanted = entry.sha256.has_value();
    std::optional<Sha256Stream> hash;
    if (hashWanted)
        hash.emplace();
    qint64 received = 0;
    // One buffer for every chunk of the file.
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    const auto drain = [&] {
        while (writeError.isEmpty() && reply->bytesAvailable() > 0) {
            const qint64 size = reply->read(buffer.data(), chunkSize);
            if (size <= 0)
                break;
            if (!writeAll(file, buffer.constData(), size, writeError)) {
                reply->abort();
                return;
            }
            if (hash)
                hash->add(buffer.constData(), size);
            received += size;
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            const qint64 expected = length.isValid() ? length.toLongLong() : entry.fileSize;
            setFileProgress(static_cast<double>(received) /
                            static_cast<double>(expected > 0 ? expected : 1));
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &guard, drain);

    co_await qCoro(reply.get()).waitForFinished();
    headLimit.stop();
    if (timedOut)
        throw AppException("Bağlantı zaman aşımına uğradı: " + entry.name);
    drain();
    if (!writeError.isEmpty())
        throw PlatformException(writeError.toStdString());
    if (transferFailed(*reply))
        throw PlatformException(reply->errorString().toStdString());
    co_return hash ? hash->hexDigest() : QByteArray();
}
