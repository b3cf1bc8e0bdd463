#include "first_frame_watch.h"

#include <QDateTime>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <ctime>

Q_LOGGING_CATEGORY(lcEngine, "pelvoro.engine", QtWarningMsg)

FirstFrameWatch::FirstFrameWatch(QWidget* window, QElapsedTimer sinceStart)
    : QObject(window)
    , m_window(window)
    , m_sinceStart(sinceStart) {
    // Widgets draw a top-level window's frame while Qt handles its expose or update request.
    window->winId();
    window->windowHandle()->installEventFilter(this);
}

bool FirstFrameWatch::eventFilter(QObject* watched, QEvent* event) {
    const bool drawing = event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest;
    if (watched == m_window->windowHandle() && drawing && m_window->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // Queued: the frame counts once its painting has finished.
        QTimer::singleShot(0, this, [this] {
            qCInfo(lcEngine, "first frame at %lld ms since epoch, %lld ms after start, %ld ms CPU",
                   QDateTime::currentMSecsSinceEpoch(), m_sinceStart.elapsed(),
                   long(std::clock() * 1000 / CLOCKS_PER_SEC));
        });
    }
    return QObject::eventFilter(watched, event);
}
