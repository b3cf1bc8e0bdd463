#pragma once

#include "app_exception.h"

class QNetworkReply;

// The server was not reached or did not answer: the connection was refused, reset or closed, the
// host is unreachable or its name unknown, TLS failed, or a time limit ran out. Other failures (an
// HTTP error status, a body that is wrong) are answers of a server that was reached.
class ServerUnreachable {
public:
    virtual ~ServerUnreachable() = default;
};

// Such a failure as the platform reports it (its text is shown as is).
class NetworkFailure : public PlatformException, public ServerUnreachable {
public:
    using PlatformException::PlatformException;
};

// A time limit of ours ran out ("Bağlantı zaman aşımına uğradı: <name>").
class NetworkTimeLimit : public AppException, public ServerUnreachable {
public:
    using AppException::AppException;
};

bool isServerUnreachable(const std::exception& failure);

// Throws the failure of a reply that failed in transfer: NetworkFailure for the errors above,
// PlatformException for the others; the text is the platform's.
[[noreturn]] void throwTransferFailure(const QNetworkReply& reply);
