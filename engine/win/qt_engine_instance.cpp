#include "qt_engine_instance.h"

#include "app_entry.h"
#include "qt_engine_view.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>

EngineInstance::~EngineInstance() {
    ReleaseView();
}

void EngineInstance::initialiseToolkit() {
    // The application object exists before any engine starts; the assets are Qt resources
    // compiled into the module.
}

int EngineInstance::run(QWidget* rootWidget) {
    root = rootWidget;
    auto* layout = new QVBoxLayout(view.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rootWidget);

    // Tell Qt about the native parent that the host gave the view, so that Qt treats it as the
    // child window it is (positions, focus, DPI).
    const HWND viewWindow = reinterpret_cast<HWND>(view->winId());
    if (const HWND parent = GetParent(viewWindow)) {
        hostWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
        view->windowHandle()->setParent(hostWindow.get());
    }
    view->move(0, 0);
    view->show();
    OfferFrameWhileHidden();

    const int code = QApplication::exec();
    if (ending) {
        // The host closed its window: the quit message that ended Qt's loop belongs to the
        // host's loop as well (posting it again is harmless if it is still queued).
        PostQuitMessage(0);
        return code;
    }
    // The module left its loop on its own; its code ends the process.
    std::exit(code);
}

void EngineInstance::RunEntry() {
    entryRunning = true;
    const int code = appMain(arguments, *this);
    entryRunning = false;
    if (ending) {
        // The host ended this engine while its loop ran; nothing else refers to it now.
        delete this;
        return;
    }
    if (!root) {
        // The module ran to its end without a view (its console mode): its code is the
        // process's.
        std::exit(code);
    }
}

void EngineInstance::FrameDrawn() {
    if (!frameCallback)
        return;
    NextFrameCallback callback = frameCallback;
    frameCallback = nullptr;
    callback(frameContext);
}

void EngineInstance::OfferFrameWhileHidden() {
    if (!view)
        return;
    view->update();
    // Qt paints only exposed windows, and the host keeps its window hidden until the first frame.
    // While hidden, the frame is the laid-out view; the paint follows the reveal at once.
    QTimer::singleShot(0, view.get(), [this] {
        if (root && view && !view->windowHandle()->isExposed())
            FrameDrawn();
    });
}

void EngineInstance::ReleaseView() {
    if (root) {
        // The root belongs to the module (it may live on the module's stack): hand it back.
        root->hide();
        root->setParent(nullptr);
    }
    view.reset();
}
