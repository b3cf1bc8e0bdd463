#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class DownloadSink;
class QNetworkAccessManager;

// Limits of every request: redirects in a row, the wait for a response's head (status line and
// headers, also through a TLS handshake that never starts), and the longest silence of a body.
struct DownloadLimits {
    int maxRedirects = 5;
    std::chrono::milliseconds responseHead{30'000};
    std::chrono::milliseconds stall{30'000};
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
    // Streams the body of `url` into `sink`, whatever the status code. Throws as fetch() does,
    // and whatever the sink throws.
    QCoro::Task<> download(const QString& url, const QString& name, DownloadSink& sink);

private:
    HttpClient m_client;
    DownloadLimits m_limits;
};
