/*
 * Builds the process-wide TLS trust set from the platform's root certificates plus certificates
 * bundled as Qt resources. readTrustedCertificateAssets loads the bundled files as raw bytes in
 * table order. installTrustedCertificates parses them and writes the combined list into the
 * default SSL configuration.
 */
#include "tls_trust.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>

#include <stdexcept>

namespace {

const char* const trustedCertificateAssets[] = {
    ":/assets/trusted-certs/lets-encrypt-r3.pem",
    ":/assets/trusted-certs/SectigoRSADomainValidationSecureServerCA.crt",
    ":/assets/trusted-certs/SectigoRSAExtendedValidationSecureServerCA.crt",
    ":/assets/trusted-certs/SectigoRSAOrganizationValidationSecureServerCA.crt",
};

// An unreadable file yields no certificates instead of an error. A PEM file may hold several
// certificates, and DER is tried only when PEM finds none.
QList<QSslCertificate> certificatesInFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    QList<QSslCertificate> found = QSslCertificate::fromData(data, QSsl::Pem);
    if (found.isEmpty())
        found = QSslCertificate::fromData(data, QSsl::Der);
    return found;
}

} // namespace

QList<QByteArray> readTrustedCertificateAssets() {
    QList<QByteArray> certificates;
    for (const char* asset : trustedCertificateAssets) {
        QFile file(QString::fromLatin1(asset));
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(std::string("Cannot read the certificate asset ") + asset +
                                     ": " + file.errorString().toStdString());
        }
        certificates.append(file.readAll());
    }
    return certificates;
}

QList<QSslCertificate> platformRootCertificates() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // When either OpenSSL-style variable is set, the certificates they name replace the system
    // list entirely instead of adding to it.
    const QString certFile = qEnvironmentVariable("SSL_CERT_FILE");
    const QString certDirs = qEnvironmentVariable("SSL_CERT_DIR");
    if (!certFile.isEmpty() || !certDirs.isEmpty()) {
        QList<QSslCertificate> roots;
        if (!certFile.isEmpty())
            roots += certificatesInFile(certFile);
        // SSL_CERT_DIR may list several directories separated by colons. Every readable file in
        // each is parsed in name order, and files that hold no certificate add nothing.
        for (const QString& dirPath : certDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QDir dir(dirPath);
            const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
            for (const QString& name : names)
                roots += certificatesInFile(dir.filePath(name));
        }
        return roots;
    }
#endif
    return QSslConfiguration::systemCaCertificates();
}

void installTrustedCertificates(const QList<QByteArray>& certificatesInTableOrder) {
    // Qt drops its on-demand system roots once CA certificates are set explicitly, so the
    // platform's roots go into the set first.
    QList<QSslCertificate> trusted = platformRootCertificates();
    // An entry that is neither PEM nor DER stops the installation. The index in the message is
    // 1-based, so the third entry reports "Trusted certificate 3".
    for (qsizetype i = 0; i < certificatesInTableOrder.size(); ++i) {
        const QByteArray& bytes = certificatesInTableOrder[i];
        QList<QSslCertificate> parsed = QSslCertificate::fromData(bytes, QSsl::Pem);
        if (parsed.isEmpty())
            parsed = QSslCertificate::fromData(bytes, QSsl::Der);
        if (parsed.isEmpty()) {
            throw std::runtime_error("Trusted certificate " + std::to_string(i + 1) +
                                     " is not a PEM or DER certificate");
        }
        trusted += parsed;
    }
    // Starts from the current default so settings other than the CA list are kept.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
