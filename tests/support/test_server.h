#pragma once

#include <QProcess>
#include <QString>

// The loopback HTTPS server of test_https_server.py, serving files from `root` with the
// certificate `certName` (see make_test_certs.sh). Stopped when destroyed.
class TestServer {
public:
    TestServer(const QString& root, const QString& certName = QStringLiteral("server"));
    ~TestServer();

    int port() const { return m_port; }
    // "https://127.0.0.1:<port>" + path.
    QString url(const QString& path) const;

private:
    QProcess m_process;
    int m_port = 0;
};
