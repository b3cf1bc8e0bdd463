#include "downloader.h"

#include "app_exception.h"
#include "download_sink.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <exception>
#include <functional>

namespace {

// Read in pieces of this size: memory stays flat whatever the file size, and it measured fastest.
constexpr qint64 chunkSize = 64 * 1024;

using ReplyPointer = std::unique_ptr<QNetworkReply, DeleteLater>;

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

// One request under the time limits: the head limit runs until each response head arrives (a
// redirect starts it again), then the stall limit runs until the next bytes. Each chunk goes to
// `consume`; what it throws ends the request and is thrown again by finish().
class WatchedRequest {
public:
    WatchedRequest(QNetworkAccessManager& client, const QString& url, const DownloadLimits& limits,
                   std::function<void(QNetworkReply&)> consume)
        : m_limits(limits)
        , m_consume(std::move(consume)) {
        QNetworkRequest request{QUrl(url)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(limits.maxRedirects);
        // A CDN may otherwise hand out a stale copy long after a release.
        request.setRawHeader("Cache-Control", "no-cache");
        m_reply.reset(client.get(request));
        m_reply->setReadBufferSize(chunkSize);

        // A coarse timer may fire up to 5 % early; the limits are promises to the user.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_guard, [this] {
            m_timedOut = true;
            m_reply->abort();
        });
        QObject::connect(m_reply.get(), &QNetworkReply::redirected, &m_guard,
                         [this] { m_timer.start(m_limits.responseHead); });
        QObject::connect(m_reply.get(), &QNetworkReply::metaDataChanged, &m_guard,
                         [this] { m_timer.start(m_limits.stall); });
        QObject::connect(m_reply.get(), &QNetworkReply::readyRead, &m_guard, [this] {
            m_timer.start(m_limits.stall);
            drain();
        });
        m_timer.start(m_limits.responseHead);
    }

    QNetworkReply& reply() { return *m_reply; }

    // Fails the request with `failure` (from inside one of its signals).
    void fail(std::exception_ptr failure) {
        if (!m_failure)
            m_failure = std::move(failure);
        m_reply->abort();
    }

    QCoro::Task<> finish(const QString& name) {
        co_await qCoro(m_reply.get()).waitForFinished();
        m_timer.stop();
        if (m_timedOut)
            throw AppException("Bağlantı zaman aşımına uğradı: " + name.toStdString());
        drain();
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (transferFailed(*m_reply))
            throw PlatformException(m_reply->errorString().toStdString());
    }

private:
    void drain() {
        if (m_failure)
            return;
        try {
            m_consume(*m_reply);
        } catch (...) {
            fail(std::current_exception());
        }
    }

    DownloadLimits m_limits;
    std::function<void(QNetworkReply&)> m_consume;
    ReplyPointer m_reply;
    QObject m_guard;
    QTimer m_timer;
    bool m_timedOut = false;
    std::exception_ptr m_failure;
};

// A redirect's own head, which Qt may report before it follows the redirect.
bool isRedirect(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 && reply.hasRawHeader("Location");
}

std::optional<qint64> contentLength(const QNetworkReply& reply) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return std::nullopt;
    return length.toLongLong();
}

} // namespace

Downloader::Downloader(HttpClient client, DownloadLimits limits)
    : m_client(std::move(client))
    , m_limits(limits) {}

Downloader::~Downloader() = default;

QCoro::Task<WholeResponse> Downloader::fetch(const QString& url, const QString& name,
                                             qint64 sizeLimit, const char* tooLargeMessage) {
    WholeResponse response;
    const auto tooLarge = [&] { return std::make_exception_ptr(AppException(tooLargeMessage)); };
    WatchedRequest request(*m_client, url, m_limits, [&](QNetworkReply& reply) {
        response.body += reply.readAll();
        if (response.body.size() > sizeLimit)
            std::rethrow_exception(tooLarge());
    });
    QObject::connect(&request.reply(), &QNetworkReply::metaDataChanged, &request.reply(), [&] {
        if (!isRedirect(request.reply()) && contentLength(request.reply()).value_or(0) > sizeLimit)
            request.fail(tooLarge());
    });
    co_await request.finish(name);
    response.statusCode =
        request.reply().attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.contentType = request.reply().rawHeader("Content-Type");
    co_return response;
}

QCoro::Task<> Downloader::download(const QString& url, const QString& name, DownloadSink& sink) {
    // One buffer for every chunk of the file.
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    bool begun = false;
    WatchedRequest request(*m_client, url, m_limits, [&](QNetworkReply& reply) {
        if (!begun) {
            sink.begin(contentLength(reply));
            begun = true;
        }
        while (reply.bytesAvailable() > 0) {
            const qint64 size = reply.read(buffer.data(), chunkSize);
            if (size <= 0)
                break;
            sink.write(buffer.constData(), size);
        }
    });
    QObject::connect(&request.reply(), &QNetworkReply::metaDataChanged, &request.reply(), [&] {
        if (begun || isRedirect(request.reply()))
            return;
        try {
            sink.begin(contentLength(request.reply()));
            begun = true;
        } catch (...) {
            request.fail(std::current_exception());
        }
    });
    co_await request.finish(name);
}
