/*
 * Launches the Python HTTPS test server as a child process with a certificate and key from the
 * test certificate folder, learns its port from the first line it prints, and stops it in the
 * destructor.
 */
#include "test_server.h"

#include "test_certificates.h"

#include <stdexcept>

TestServer::TestServer(const QString& root, const QString& certName) {
    const QString certs = testCertificateDir();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TEST_PYTHON),
                    {QStringLiteral(TEST_SUPPORT_DIR "/test_https_server.py"),
                     certs + QLatin1Char('/') + certName + QStringLiteral(".pem"),
                     certs + QLatin1Char('/') + certName + QStringLiteral(".key"), root});
    if (!m_process.waitForStarted(10'000))
        throw std::runtime_error("test server did not start");
    // Polls for the port line for up to about 10 s, as 100 waits of 100 ms.
    for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
        m_process.waitForReadyRead(100);
    m_port = m_process.readLine().trimmed().toInt();
    // toInt gives 0 for an empty or non-numeric line, so this also catches a server that printed
    // nothing.
    if (m_port <= 0)
        throw std::runtime_error("test server gave no port");
}

TestServer::~TestServer() {
    // Closing stdin first gives the server a chance to end on its own; it is killed only if it is
    // still running after 3 s.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3'000)) {
        m_process.kill();
        m_process.waitForFinished(3'000);
    }
}

QString TestServer::url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}
