#pragma once

class QNetworkAccessManager;

// The process-wide source of HTTP clients. The program's entry installs its factory first thing;
// every client of the update run comes from current(). The update library only knows this
// interface, so it does not depend on the entry.
class HttpClientFactory {
public:
    virtual ~HttpClientFactory() = default;

    // A new client with default settings, owned by the caller.
    virtual QNetworkAccessManager* createHttpClient() = 0;

    // Installs `factory` for the rest of the process (ownership stays with the caller, which
    // keeps it alive). Passing nullptr restores the built-in default.
    static void install(HttpClientFactory* factory);

    // The installed factory, or a built-in one that makes plain clients.
    static HttpClientFactory& current();
};
