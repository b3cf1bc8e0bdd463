#include "downloader.h"

#include "app_exception.h"
#include "content_decoder.h"
#include "download_sink.h"
#include "network_failure.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

// Read in pieces of this size: memory stays flat whatever the file size, and it measured fastest.
constexpr qint64 chunkSize = 64 * 1024;

using ReplyPointer = std::unique_ptr<QNetworkReply, DeleteLater>;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// Head limits a request may wait in the client's queue before it is sent.
constexpr int maxQueuedLimits = 10;

// The longest wait a server's Retry-After is granted.
constexpr std::chrono::seconds longestRetryAfter{60};

// A 5xx or 429 answer: the server is there but cannot serve now.
class BusyServer : public AppException {
public:
    BusyServer(const std::string& name, int status, std::chrono::milliseconds retryAfter)
        : AppException("Sunucu " + name + " için " + std::to_string(status) + " yanıtı döndürdü.")
        , retryAfter(retryAfter) {}
    std::chrono::milliseconds retryAfter;
};

// A 206 answer for another range than the one asked for: the next try takes the whole body.
class RangeRefused : public PlatformException {
public:
    explicit RangeRefused(const std::string& name)
        : PlatformException("Sunucu beklenmeyen bir aralık gönderdi: " + name) {}
};

// Failures of the connection rather than answers of the server: worth another try.
bool transientError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

// Retry-After in seconds or as an HTTP date; zero when absent or unreadable.
std::chrono::milliseconds retryAfter(const QNetworkReply& reply) {
    const QByteArray value = reply.rawHeader("Retry-After").trimmed();
    if (value.isEmpty())
        return {};
    bool number = false;
    qint64 seconds = value.toLongLong(&number);
    if (!number) {
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(value), Qt::RFC2822Date);
        seconds = when.isValid() ? QDateTime::currentDateTimeUtc().secsTo(when) : 0;
    }
    seconds = std::clamp<qint64>(seconds, 0, longestRetryAfter.count());
    return std::chrono::seconds(seconds);
}

// What makes a range request safe: a strong ETag, else Last-Modified (a weak ETag may not be
// sent in If-Range).
QByteArray validatorOf(const QNetworkReply& reply) {
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return reply.rawHeader("Last-Modified").trimmed();
}

// "bytes FIRST-LAST/TOTAL" of a 206 answer.
struct ContentRange {
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
};

ContentRange contentRange(const QNetworkReply& reply) {
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+)$"));
    const QRegularExpressionMatch match =
        pattern.match(QString::fromLatin1(reply.rawHeader("Content-Range").trimmed()));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toLongLong(), match.captured(2).toLongLong(),
            match.captured(3).toLongLong()};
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
                   const DownloadLimits& limits, OnHead onHead, ContentDecoder::Output output,
                   const Headers& headers = {})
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
        for (const auto& [header, value] : headers)
            request.setRawHeader(header, value);
        m_reply.reset(client.get(request));
        m_reply->setReadBufferSize(chunkSize);

        // A coarse timer may fire up to 5 % early; the limits are promises to the user.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_guard, [this] {
            // A request that waits in the client's queue for a connection (the others being
            // busy with the downloads ahead of it) has not started yet: its limit starts when it
            // is sent, or when its connection starts, up to a bound.
            if (!m_dispatched && ++m_queuedLimits < maxQueuedLimits) {
                m_timer.start(m_limits.responseHead);
                return;
            }
            m_timedOut = true;
            m_reply->abort();
        });
        const auto dispatched = [this] {
            // The first sign restarts the head limit, unless the head is already there.
            if (!m_dispatched && !m_headSeen)
                m_timer.start(m_limits.responseHead);
            m_dispatched = true;
        };
        QObject::connect(m_reply.get(), &QNetworkReply::socketStartedConnecting, &m_guard,
                         dispatched);
        QObject::connect(m_reply.get(), &QNetworkReply::requestSent, &m_guard, dispatched);
        QObject::connect(m_reply.get(), &QNetworkReply::redirected, &m_guard,
                         [this] { m_timer.start(m_limits.responseHead); });
        QObject::connect(m_reply.get(), &QNetworkReply::metaDataChanged, &m_guard, [this] {
            m_headSeen = true;
            m_dispatched = true;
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
    // The failure finish() threw was of the connection or a time limit, not an answer.
    bool retryable() const { return m_retryable; }
    // Ends the request; finish() throws `failure`.
    void abort(std::exception_ptr failure) {
        if (!m_failure)
            m_failure = std::move(failure);
        m_reply->abort();
    }

    QCoro::Task<> finish() {
        if (!m_reply->isFinished())
            co_await qCoro(m_reply.get()).waitForFinished();
        m_timer.stop();
        if (m_timedOut) {
            m_retryable = true;
            throw NetworkTimeLimit("Bağlantı zaman aşımına uğradı: " + m_name.toStdString());
        }
        guarded([this] { drain(); });
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (transferFailed(*m_reply)) {
            m_retryable = transientError(m_reply->error());
            throwTransferFailure(*m_reply);
        }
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
    bool m_dispatched = false;
    bool m_headSeen = false;
    int m_queuedLimits = 0;
    bool m_retryable = false;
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

QCoro::Task<> Downloader::download(const QString& url, const QString& name, DownloadSink& sink,
                                   Notes notes, DownloadCancel* cancel) {
    const std::string shownName = name.toStdString();
    const auto cancelled = [&] {
        return AppException("İndirme durduruldu: " + shownName);
    };
    for (std::size_t attempt = 0;; ++attempt) {
        if (cancel && cancel->cancelled())
            throw cancelled();
        Headers headers;
        const bool resuming = sink.canResume();
        if (resuming) {
            // An encoded body cannot be continued in the middle; the rest is asked for as is.
            headers = {{"Range", "bytes=" + QByteArray::number(sink.received()) + "-"},
                       {"If-Range", sink.validator()},
                       {"Accept-Encoding", "identity"}};
        }
        const qint64 heldBefore = sink.received();
        std::chrono::milliseconds serverPause{};
        WatchedRequest request(
            *m_client, url, name, m_limits,
            [&](QNetworkReply& reply, std::optional<qint64> plainLength) {
                const int status =
                    reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status >= 500 || status == 429) {
                    serverPause = retryAfter(reply);
                    throw BusyServer(shownName, status, serverPause);
                }
                if (resuming && status == 206) {
                    const ContentRange range = contentRange(reply);
                    if (range.first == heldBefore && range.total == range.last + 1 &&
                        plainLength.value_or(range.last + 1 - range.first) ==
                            range.last + 1 - range.first) {
                        sink.beginAt(range.first, range.last + 1 - range.first);
                        if (notes) {
                            notes(QStringLiteral("Kaldığı yerden devam ediliyor: ") + name +
                                  QStringLiteral(" (%1 bayt alınmıştı)").arg(heldBefore));
                        }
                        return;
                    }
                    // A range other than the one asked for: the next try takes the whole body.
                    sink.begin(std::nullopt);
                    throw RangeRefused(shownName);
                }
                const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed();
                const bool plain = encoding.isEmpty() || encoding.toLower() == "identity";
                sink.begin(plainLength, status == 200 && plain ? validatorOf(reply) : QByteArray());
            },
            [&](const char* data, qint64 size) { sink.write(data, size); }, headers);
        if (cancel) {
            cancel->m_abort = [&] {
                request.abort(std::make_exception_ptr(cancelled()));
            };
        }
        std::exception_ptr failure;
        bool retryable = false;
        try {
            co_await request.finish();
        } catch (const BusyServer&) {
            failure = std::current_exception();
            retryable = true;
        } catch (const RangeRefused&) {
            failure = std::current_exception();
            retryable = true;
        } catch (...) {
            failure = std::current_exception();
            retryable = request.retryable();
        }
        if (cancel)
            cancel->m_abort = nullptr;
        if (!failure)
            co_return;
        if (!retryable || attempt >= m_limits.retryPauses.size() || (cancel && cancel->cancelled()))
            std::rethrow_exception(failure);

        QString reason;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            reason = QString::fromStdString(error.what());
        }
        if (notes) {
            notes(QStringLiteral("Yeniden deneniyor (%1/%2): ")
                      .arg(attempt + 1)
                      .arg(m_limits.retryPauses.size()) +
                  name + QStringLiteral(" — ") + reason);
        }
        const auto base = m_limits.retryPauses[attempt];
        const double jitter = 0.75 + 0.5 * QRandomGenerator::global()->generateDouble();
        auto pause = std::chrono::milliseconds(qint64(double(base.count()) * jitter));
        pause = std::max(pause, serverPause);
        // Waited in slices, so that a cancel does not wait for the whole pause.
        const auto until = std::chrono::steady_clock::now() + pause;
        while (std::chrono::steady_clock::now() < until) {
            if (cancel && cancel->cancelled())
                throw cancelled();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            co_await QCoro::sleepFor(
                std::clamp(left, std::chrono::milliseconds(1), std::chrono::milliseconds(100)));
        }
    }
}
