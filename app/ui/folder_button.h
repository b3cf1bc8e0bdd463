#pragma once

#include "press_area.h"

#include <QPixmap>
#include <QString>

// The open-folder glyph beside the log path. Pressing it shows the log's folder in the
// platform's file manager.
class FolderButton : public PressArea {
    Q_OBJECT
public:
    explicit FolderButton(QWidget* parent = nullptr);

    void setLogPath(const QString& path) { m_logPath = path; }
    // The folder that holds `logPath`, as a URL for the file manager.
    static QUrl folderUrl(const QString& logPath);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_logPath;
    QPixmap m_glyph;
};
