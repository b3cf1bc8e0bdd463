// Measures the CPU time of a window over a stretch of wall time, from inside the process.
//   ui_idle_bench animated SECONDS   the updater's window, every animation running: logo fade
//                                    done, pulse, glow, scan line, and the bar's shimmer at 50 %
//   ui_idle_bench label SECONDS      a bare Qt window showing one label (the floor)
// Prints one line: mode, CPU-seconds per wall-second, and logo frames per second.

#include "animated_logo.h"
#include "home_screen.h"
#include "my_app.h"
#include "update_run_handle.h"
#include "update_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An update run that reports one download in progress and then waits.
QCoro::Task<> reportOneDownload(UpdateScreen& screen) {
    screen.showStatus(QStringLiteral("İndiriliyor: core.dat"), 0.5);
    screen.setFileProgress(0.45);
    co_return;
}

UpdateRunHandle stillRun(UpdateScreen& screen) {
    return {[&screen] { return reportOneDownload(screen); },
            [] {
            }};
}

class FrameCounter : public QObject {
public:
    int frames = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        frames += event->type() == QEvent::Paint;
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool animated = argc > 1 && std::strcmp(argv[1], "animated") == 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    constexpr int warmUpMs = 3000; // past the 1.2 s fade-in and the first status

    std::unique_ptr<QWidget> window;
    FrameCounter counter;
    if (animated) {
        auto root = std::make_unique<MyApp>(stillRun);
        root->homeScreen()->logo()->installEventFilter(&counter);
        window = std::move(root);
    } else {
        window = std::make_unique<QLabel>(QStringLiteral("Pelvoro - Dervo ERP"));
    }
    window->resize(1280, 720);
    window->show();

    double cpuAtStart = 0;
    int framesAtStart = 0;
    QElapsedTimer wall;
    QTimer::singleShot(warmUpMs, [&] {
        cpuAtStart = cpuSeconds();
        framesAtStart = counter.frames;
        wall.start();
        QTimer::singleShot(seconds * 1000, [&] {
            const double elapsed = wall.nsecsElapsed() / 1e9;
            std::printf("%s cpu_s_per_s=%.4f fps=%.1f\n", animated ? "animated" : "label",
                        (cpuSeconds() - cpuAtStart) / elapsed,
                        (counter.frames - framesAtStart) / elapsed);
            QCoreApplication::quit();
        });
    });
    return app.exec();
}
