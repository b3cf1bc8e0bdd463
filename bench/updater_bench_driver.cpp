// Runs the update engine headless for the download benchmarks: one run against the manifest
// given, into the work directory given, with the program's own client factory and TLS trust.
// Prints, per line, "<event> <seconds since start>" for the statuses the benchmark times, then
// the process's CPU seconds and peak resident memory.
//
//   updater_bench_driver MANIFEST_URL WORK_DIR
#include "my_http_overrides.h"
#include "tls_trust.h"
#include "update_screen.h"
#include "updater.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>

namespace {

class TimingScreen final : public UpdateScreen {
public:
    QElapsedTimer clock;
    // Stays 1 unless the run calls endProcess, so a run that never reports an exit code ends as a
    // failure.
    int exitCode = 1;

    bool isMounted() const override { return true; }
    void showStatus(const QString& text, double) override {
        const char* event = nullptr;
        if (text == QStringLiteral("Yapılandırma alınıyor..."))
            event = "manifest_requested";
        else if (text == QStringLiteral("Yapılandırma yüklendi."))
            event = "manifest_loaded";
        else if (text.startsWith(QStringLiteral("İndiriliyor: ")) && !m_downloadStarted) {
            // Only the first download status is reported; later "İndiriliyor: " texts print
            // nothing.
            event = "first_download_started";
            m_downloadStarted = true;
        } else if (text == QStringLiteral("Tüm dosyalar doğrulandı."))
            event = "files_verified";
        // Any other status prints nothing, and the progress value is ignored.
        if (event)
            std::printf("%s %.6f\n", event, clock.nsecsElapsed() / 1e9);
    }
    void setFileProgress(double) override {}
    void setLogPath(const QString&) override {}
    QCoro::Task<> showErrorDialog(const QString& text) override {
        std::printf("failure %s\n", text.toUtf8().constData());
        co_return;
    }
    // Records the code instead of exiting, so main can still print its figures after the run.
    void endProcess(int code) override { exitCode = code; }

private:
    bool m_downloadStarted = false;
};

long peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "VmHWM:   1234 kB": dropping the label, trimming and taking the first
    // space-separated field gives 1234; -1 when the file or line is missing.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: updater_bench_driver MANIFEST_URL WORK_DIR\n");
        return 2;
    }
    // Both are installed before the Updater is built, so every client it creates uses them.
    MyHttpOverrides::install();
    installTrustedCertificates(readTrustedCertificateAssets());

    TimingScreen screen;
    UpdaterOptions options;
    options.manifestUrl = QString::fromLocal8Bit(argv[1]);
    options.workDir = QString::fromLocal8Bit(argv[2]);
    options.exitPause = std::chrono::milliseconds(0);
    Updater updater(screen, options);
    // Started after the Updater is constructed, so its construction is not timed.
    screen.clock.start();
    // Blocks in a local event loop until the whole run has finished.
    QCoro::waitFor(updater.startUpdateProcess());
    updater.closeLog();
    std::printf("finished %.6f\n", screen.clock.nsecsElapsed() / 1e9);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system CPU time, each as seconds plus microseconds.
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                       usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    std::printf("cpu_seconds %.3f\npeak_rss_kib %ld\n", cpu, peakResidentKiB());
    // The code the run passed to endProcess, or 1 if it passed none.
    return screen.exitCode;
}
