// The TLS trust of the program: platform roots (honouring SSL_CERT_FILE and SSL_CERT_DIR) plus
// the four shipped certificates, and the certificates that must be refused.
#include "http_client_factory.h"
#include "my_http_overrides.h"
#include "recording_screen.h"
#include "test_certificates.h"
#include "test_server.h"
#include "tls_trust.h"
#include "updater.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <QCoro/QCoroNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Answer {
    QNetworkReply::NetworkError error;
    int status;
    QString errorText;
};

// Builds the client from the current factory, which SetUp installs through MyHttpOverrides. reply
// is declared after client, so it is destroyed first.
QCoro::Task<Answer> fetch(QString url) {
    std::unique_ptr<QNetworkAccessManager> client(HttpClientFactory::current().createHttpClient());
    std::unique_ptr<QNetworkReply> reply(client->get(QNetworkRequest(QUrl(url))));
    co_await qCoro(reply.get()).waitForFinished();
    co_return Answer{reply->error(),
                     reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->errorString()};
}

class TlsTrust : public ::testing::Test {
protected:
    // Writes hello.txt into the temporary root, which the test server serves under /files/.
    void SetUp() override {
        MyHttpOverrides::install();
        m_certs = testCertificateDir();
        QFile::remove(m_root.path() + "/hello.txt");
        QFile file(m_root.path() + "/hello.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello");
    }

    // Trusts the roots the environment names plus the four shipped certificates.
    void trust(const QString& certFile, const QString& certDir) {
        // An empty argument unsets the variable. The environment is process-wide, so a value set
        // by an earlier test would otherwise still apply.
        certFile.isEmpty() ? qunsetenv("SSL_CERT_FILE")
                           : qputenv("SSL_CERT_FILE", certFile.toUtf8());
        certDir.isEmpty() ? qunsetenv("SSL_CERT_DIR") : qputenv("SSL_CERT_DIR", certDir.toUtf8());
        installTrustedCertificates(readTrustedCertificateAssets());
    }

    Answer fetchFrom(const QString& certName) {
        // The server lives only for this fetch. waitFor runs the event loop until the answer
        // arrives.
        TestServer server(m_root.path(), certName);
        return QCoro::waitFor(fetch(server.url("/files/hello.txt")));
    }

    QString m_certs;
    QTemporaryDir m_root;
};

} // namespace

TEST_F(TlsTrust, AssetsAreReadInTableOrder) {
    const QList<QByteArray> assets = readTrustedCertificateAssets();
    // Asserted before indexing. The common names fix the table order the assets are read in.
    ASSERT_EQ(assets.size(), 4);
    const QStringList expected{"R3", "Sectigo RSA Domain Validation Secure Server CA",
                               "Sectigo RSA Extended Validation Secure Server CA",
                               "Sectigo RSA Organization Validation Secure Server CA"};
    for (int i = 0; i < 4; ++i) {
        const QList<QSslCertificate> parsed = QSslCertificate::fromData(assets[i], QSsl::Pem);
        ASSERT_EQ(parsed.size(), 1) << i;
        EXPECT_EQ(parsed[0].subjectInfo(QSslCertificate::CommonName).value(0), expected[i]);
    }
}

TEST_F(TlsTrust, ServerSignedByAPlatformRootWorksAfterTheFourAreAdded) {
    trust(m_certs + "/ca.pem", {});
    const QList<QSslCertificate> trusted =
        QSslConfiguration::defaultConfiguration().caCertificates();
    // One root comes from ca.pem and four are shipped. The environment's roots come first,
    // followed by the shipped ones in table order.
    ASSERT_EQ(trusted.size(), 5);
    EXPECT_EQ(trusted[0].subjectInfo(QSslCertificate::CommonName).value(0), "Updater Test Root");
    EXPECT_EQ(trusted[1].subjectInfo(QSslCertificate::CommonName).value(0), "R3");
    const Answer answer = fetchFrom("server");
    EXPECT_EQ(answer.error, QNetworkReply::NoError) << answer.errorText.toStdString();
    EXPECT_EQ(answer.status, 200);
}

// A directory named by SSL_CERT_DIR supplies roots just as SSL_CERT_FILE does.
TEST_F(TlsTrust, CertDirectoryServesAsPlatformRootsToo) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(m_certs + "/ca.pem", dir.path() + "/test-root.pem"));
    trust({}, dir.path());
    const Answer answer = fetchFrom("server");
    EXPECT_EQ(answer.error, QNetworkReply::NoError) << answer.errorText.toStdString();
}

TEST_F(TlsTrust, ServerOutsideTheTrustedSetIsRefused) {
    // Platform roots that do not include the test root: the server's chain leads nowhere.
    trust(m_certs + "/selfsigned.pem", {});
    EXPECT_EQ(fetchFrom("server").error, QNetworkReply::SslHandshakeFailedError);
}

TEST_F(TlsTrust, ExpiredSelfSignedAndWrongHostCertificatesFail) {
    trust(m_certs + "/ca.pem", {});
    // Each of these fails the handshake even with the test root trusted.
    for (const char* name : {"expired", "selfsigned", "wronghost"}) {
        SCOPED_TRACE(name);
        const Answer answer = fetchFrom(QString::fromLatin1(name));
        EXPECT_EQ(answer.error, QNetworkReply::SslHandshakeFailedError)
            << answer.errorText.toStdString();
    }
}

// The refused certificate ends the run with exactly one dialog. Its text lacks the "Exception: "
// prefix and names SSL.
TEST_F(TlsTrust, UpdateRunReportsARefusedCertificateAsItsFailure) {
    trust(m_certs + "/ca.pem", {});
    TestServer server(m_root.path(), "expired");
    QTemporaryDir work;
    RecordingScreen screen;
    UpdaterOptions options;
    options.manifestUrl = server.url("/files/hello.txt");
    options.workDir = work.path();
    Updater updater(screen, options);
    QCoro::waitFor(updater.startUpdateProcess());
    ASSERT_EQ(screen.dialogs.size(), 1);
    EXPECT_FALSE(screen.dialogs[0].startsWith("Exception: "));
    EXPECT_TRUE(screen.dialogs[0].contains("SSL", Qt::CaseInsensitive))
        << screen.dialogs[0].toStdString();
}
