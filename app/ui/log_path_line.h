#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class FolderButton;

// "Log: " and the log's path, cut with an ellipsis where narrow, then the folder button. The row
// is only as wide as its content.
class LogPathLine : public QWidget {
    Q_OBJECT
public:
    explicit LogPathLine(QWidget* parent = nullptr);

    void setLogPath(const QString& path);
    QString text() const;
    // The text as drawn at the current width.
    QString shownText() const;
    FolderButton* button() const { return m_button; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect textRect() const;

    QString m_path;
    QFont m_font;
    FolderButton* m_button;
};
