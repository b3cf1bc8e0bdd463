#include "downloader.h"

#include "app_exception.h"
#include "content_decoder.h"
#include "download_sink.h"
#include "network_failure.h"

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

// One request under the time limits: the head limit runs until each response head arrives (a
// redirect starts it again), then the stall limit runs until the next bytes. The final
// response's head goes to `onHead` (with its announced length when the body is not encoded),
// its decoded body to `output` in pieces; what either throws ends the request and is thrown
// again by finish().
class WatchedRequest {
public:
    using OnHead = std::function<void(QNetworkReply&, std::optional<qint64> plainLength)>;

    WatchedRequest(QNetworkAccessManager& client, const QString& url, const QString& name,
                   const DownloadLimits& limits, OnHead onHead, ContentDecoder::Output output)
        : m_name(name)
        , m_limits(limits)
        , m_onHead(std::move(onHead))
        , m_output(std::move(output))
        , m_buffer(chunkSize, Qt::Uninitialized) {
        QNetworkRequest request{QUrl(url)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(limits.maxRedirects);
        // A CDN may otherwise hand out a stale copy long after a release.
        request.setRawHeader("Cache-Control", "no-cache");
        // Asked for here, so that the body is decoded here, where a damaged one is noticed.
        request.setRawHeader("Accept-Encoding", ContentDecoder::acceptedEncodings());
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
        QObject::connect(m_reply.get(), &QNetworkReply::metaDataChanged, &m_guard, [this] {
            m_timer.start(m_limits.stall);
            guarded([this] { takeHead(); });
        });
        QObject::connect(m_reply.get(), &QNetworkReply::readyRead, &m_guard, [this] {
            m_timer.start(m_limits.stall);
            guarded([this] { drain(); });
        });
        m_timer.start(m_limits.responseHead);
    }

    QNetworkReply& reply() { return *m_reply; }

    QCoro::Task<> finish() {
        co_await qCoro(m_reply.get()).waitForFinished();
        m_timer.stop();
        if (m_timedOut)
            throw NetworkTimeLimit("Bağlantı zaman aşımına uğradı: " + m_name.toStdString());
        guarded([this] { drain(); });
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (transferFailed(*m_reply))
            throwTransferFailure(*m_reply);
        takeHead();
        if (m_decoder)
            m_decoder->finish();
    }

private:
    void takeHead() {
        if (m_decoder || isRedirect(*m_reply))
            return;
        m_decoder = std::make_unique<ContentDecoder>(m_reply->rawHeader("Content-Encoding"),
                                                     m_name.toStdString(), m_output);
        m_onHead(*m_reply, m_decoder->decodes() ? std::nullopt : contentLength(*m_reply));
    }

    void drain() {
        takeHead();
        while (m_reply->bytesAvailable() > 0) {
            const qint64 size = m_reply->read(m_buffer.data(), chunkSize);
            if (size <= 0)
                break;
            m_decoder->add(m_buffer.constData(), size);
        }
    }

    // Runs `step` inside one of the reply's signals: a failure ends the request.
    template <typename Step> void guarded(Step step) {
        if (m_failure)
            return;
        try {
            step();
        } catch (...) {
            m_failure = std::current_exception();
            m_reply->abort();
        }
    }

    QString m_name;
    DownloadLimits m_limits;
    OnHead m_onHead;
    ContentDecoder::Output m_output;
    // One buffer for every chunk of the body.
    QByteArray m_buffer;
    ReplyPointer m_reply;
    std::unique_ptr<ContentDecoder> m_decoder;
    QObject m_guard;
    QTimer m_timer;
    bool m_timedOut = false;
    std::exception_ptr m_failure;
};

} // namespace

Downloader::Downloader(HttpClient client, DownloadLimits limits)
    : m_client(std::move(client))
    , m_limits(limits) {}

Downloader::~Downloader() = default;

QCoro::Task<WholeResponse> Downloader::fetch(const QString& url, const QString& name,
                                             qint64 sizeLimit, const char* tooLargeMessage) {
    WholeResponse response;
    WatchedRequest request(
        *m_client, url, name, m_limits,
        [&](QNetworkReply&, std::optional<qint64> plainLength) {
            if (plainLength.value_or(0) > sizeLimit)
                throw AppException(tooLargeMessage);
        },
        [&](const char* data, qint64 size) {
            if (response.body.size() + size > sizeLimit)
                throw AppException(tooLargeMessage);
            response.body.append(data, size);
        });
    co_await request.finish();
    response.statusCode =
        request.reply().attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.contentType = request.reply().rawHeader("Content-Type");
    co_return response;
}

QCoro::Task<> Downloader::download(const QString& url, const QString& name, DownloadSink& sink) {
    WatchedRequest request(
        *m_client, url, name, m_limits,
        [&](QNetworkReply&, std::optional<qint64> plainLength) { sink.begin(plainLength); },
        [&](const char* data, qint64 size) { sink.write(data, size); });
    co_await request.finish();
}
