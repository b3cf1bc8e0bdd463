#include "window_mode.h"

#include "my_app.h"
#include "tls_trust.h"
#include "ui_engine.h"
#include "updater_run.h"

#include <exception>

int runWindowMode(const QStringList& arguments, UiEngine& engine) {
    Q_UNUSED(arguments);
    engine.initialiseToolkit();

    // Without the trust the update cannot reach its server; the user is told why instead of
    // being left without a window.
    QString startupFailure;
    try {
        installTrustedCertificates(readTrustedCertificateAssets());
    } catch (const std::exception& failure) {
        startupFailure = QStringLiteral("Güvenilen sertifikalar yüklenemedi: ") +
                         QString::fromStdString(failure.what());
    }

    MyApp root(
        [](HomeScreenState& state) -> std::unique_ptr<UpdateRun> {
            return std::make_unique<UpdaterRun>(state);
        },
        startupFailure);
    return engine.run(&root);
}
