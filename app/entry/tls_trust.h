#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>

// The four CA certificates the program adds to its TLS trust, as raw bytes in their fixed order.
// Throws std::runtime_error naming the asset that cannot be read.
QList<QByteArray> readTrustedCertificateAssets();

// The platform's trusted roots. On Linux, OpenSSL's SSL_CERT_FILE and SSL_CERT_DIR replace the
// default locations when set (as for curl, git and Python); Qt on its own ignores them.
QList<QSslCertificate> platformRootCertificates();

// Makes the default TLS configuration trust the platform's roots plus `certificatesInTableOrder`
// (PEM or DER). Throws std::runtime_error when one of them is not a certificate.
void installTrustedCertificates(const QList<QByteArray>& certificatesInTableOrder);
