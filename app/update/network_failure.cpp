/*
 * Sorts reply failures into those where the server was not reached and those where it answered.
 * ServerUnreachable is a second base class, and isServerUnreachable finds it with dynamic_cast, so
 * NetworkFailure and NetworkTimeLimit are both detected whatever their other base.
 */
#include "network_failure.h"

#include <QNetworkReply>

bool isServerUnreachable(const std::exception& failure) {
    return dynamic_cast<const ServerUnreachable*>(&failure) != nullptr;
}

void throwTransferFailure(const QNetworkReply& reply) {
    const std::string text = reply.errorString().toStdString();
    // The listed codes throw NetworkFailure. Every other code, HTTP status errors included, throws
    // PlatformException with the same text.
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        throw NetworkFailure(text);
    default:
        throw PlatformException(text);
    }
}
