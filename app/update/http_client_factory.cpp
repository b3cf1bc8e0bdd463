/*
 * Keeps the installed factory in a file-level pointer and falls back to a function-local default
 * that makes QNetworkAccessManager objects without a parent.
 */
#include "http_client_factory.h"

#include <QNetworkAccessManager>

namespace {

class PlainHttpClientFactory final : public HttpClientFactory {
public:
    QNetworkAccessManager* createHttpClient() override { return new QNetworkAccessManager; }
};

HttpClientFactory* g_installed = nullptr;

} // namespace

void HttpClientFactory::install(HttpClientFactory* factory) {
    g_installed = factory;
}

HttpClientFactory& HttpClientFactory::current() {
    static PlainHttpClientFactory plain;
    // After install(nullptr), this returns the built-in default again.
    return g_installed ? *g_installed : plain;
}
