#include "my_http_overrides.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

QNetworkAccessManager* MyHttpOverrides::createHttpClient() {
    return new QNetworkAccessManager;
}

void MyHttpOverrides::install() {
    static MyHttpOverrides instance;
    // Corporate networks reach the update server only through their proxy.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    HttpClientFactory::install(&instance);
}
