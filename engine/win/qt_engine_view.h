#pragma once

#include <QWidget>

#include <functional>

// The engine's view: a native Qt window that holds the application's root widget. It reports each
// frame once Qt has painted and flushed it.
class QtEngineView : public QWidget {
public:
    explicit QtEngineView(std::function<void()> frameDrawn);

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> m_frameDrawn;
};
