#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class DownloadSink;
class QNetworkAccessManager;

// Limits of every request: redirects in a row, the wait for a response's head (status line and
// headers, also through a TLS handshake that never starts), and the longest silence of a body;
// and the pauses before the retries of a download that failed on the way (their number is the
// number of retries; each is stretched or shrunk by up to a quarter at random, so that clients
// cut off together do not come back together).
struct DownloadLimits {
    int maxRedirects = 5;
    std::chrono::milliseconds responseHead{30'000};
    std::chrono::milliseconds stall{30'000};
    std::vector<std::chrono::milliseconds> retryPauses{std::chrono::milliseconds(1'000),
                                                       std::chrono::milliseconds(2'000),
                                                       std::chrono::milliseconds(4'000)};
};

// A response read whole (the manifest).
struct WholeResponse {
    int statusCode = 0;
    QByteArray contentType;
    QByteArray body;
};

// Qt objects that may still be inside one of their own signals when their owner lets go of them.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
using HttpClient = std::unique_ptr<QNetworkAccessManager, DeleteLater>;

// Ends a download from outside (one started ahead of its turn that is no longer wanted): the
// request in flight is aborted, no retry follows, and download() throws.
class DownloadCancel {
public:
    void cancel() {
        m_cancelled = true;
        if (m_abort)
            m_abort();
    }
    bool cancelled() const { return m_cancelled; }

private:
    friend class Downloader;
    bool m_cancelled = false;
    std::function<void()> m_abort;
};

// GET requests through one HTTP client, which it owns: its connections go with it.
class Downloader {
public:
    Downloader(HttpClient client, DownloadLimits limits);
    ~Downloader();

    // The whole body of `url`, at most `sizeLimit` bytes. HTTP error statuses are answers, not
    // failures. Throws on a transfer failure (the platform's text), on a time limit
    // ("Bağlantı zaman aşımına uğradı: " + `name`) or when the body is too large.
    QCoro::Task<WholeResponse> fetch(const QString& url, const QString& name, qint64 sizeLimit,
                                     const char* tooLargeMessage);
    // Streams the body of `url` into `sink`. A failure on the way (no connection, a connection
    // reset or closed early, a time limit, a 5xx or 429 answer) is tried again after the pauses
    // of the limits, continuing the body where it broke off when the server allows it; `notes`
    // gets a line for each retry and each continuation. Other statuses are answers: their body
    // goes to the sink. Throws the last failure as fetch() does, and whatever the sink throws
    // (at once: a wrong size or a full disk is not tried again).
    // `cancel`, when given, can end the download from outside.
    using Notes = std::function<void(const QString&)>;
    QCoro::Task<> download(const QString& url, const QString& name, DownloadSink& sink,
                           Notes notes = {}, class DownloadCancel* cancel = nullptr);

private:
    HttpClient m_client;
    DownloadLimits m_limits;
};
