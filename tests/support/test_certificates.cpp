/*
 * Creates the test certificates once per process and returns the folder that holds them.
 */
#include "test_certificates.h"

#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

QString testCertificateDir() {
    // Static, so the folder lasts until the process exits; `made` is set only after the script
    // succeeds within 60 s, so a failure throws and the next call tries again.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        QProcess script;
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(TEST_SUPPORT_DIR "/make_test_certs.sh"), dir.path()});
        if (!script.waitForFinished(60'000) || script.exitCode() != 0)
            throw std::runtime_error("make_test_certs.sh failed: " +
                                     script.readAllStandardError().toStdString());
        made = true;
    }
    return dir.path();
}
