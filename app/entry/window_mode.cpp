#include "window_mode.h"

#include "deployment_trust.h"
#include "my_app.h"
#include "tls_trust.h"
#include "ui_engine.h"
#include "update_run_handle.h"
#include "updater.h"

#include <exception>
#include <memory>

namespace {
// The update engine's run for the screen; the handle keeps the engine alive.
UpdateRunHandle engineRun(UpdateScreen& screen) {
    UpdaterOptions options;
    options.trust = deploymentManifestTrust();
    auto updater = std::make_shared<Updater>(screen, std::move(options));
    return {[updater] { return updater->startUpdateProcess(); },
            [updater] {
                updater->flushLog();
                updater->closeLog();
            }};
}
} // namespace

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

    MyApp root(engineRun, startupFailure);
    return engine.run(&root);
}
