#pragma once

#include <QElapsedTimer>
#include <QObject>

// Reports, once, when the watched window has drawn its first frame on screen (to the
// "pelvoro.engine" logging category at info level, for start-up measurements).
class FirstFrameWatch : public QObject {
    Q_OBJECT
public:
    FirstFrameWatch(QWidget* window, QElapsedTimer sinceStart);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QElapsedTimer m_sinceStart;
};
