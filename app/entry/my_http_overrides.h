#pragma once

#include "http_client_factory.h"

// The program's HTTP client factory: every client uses the process-wide default TLS
// configuration and the system's proxy settings. It has no state; install it once, first thing.
class MyHttpOverrides final : public HttpClientFactory {
public:
    QNetworkAccessManager* createHttpClient() override;

    // Installs the one instance for the rest of the process.
    static void install();
};
