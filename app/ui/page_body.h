#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QWidget>

// The screen background: a vertical gradient through evenly spaced stops, with the content
// inside a fixed margin.
class PageBody : public QWidget {
    Q_OBJECT
public:
    PageBody(QList<QColor> stops, int margin, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QColor> m_stops;
    QWidget* m_content;
    // The gradient is rendered once per size: every frame repaints parts of it under the logo.
    QPixmap m_cache;
};
