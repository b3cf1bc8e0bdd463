#pragma once

#include "glyph.h"
#include "press_area.h"

#include <QFont>
#include <QPixmap>
#include <QString>

// The link chip: a globe and the address in a small framed box. Pressing it opens the address
// with the system's handler.
class UrlChip : public PressArea {
    Q_OBJECT
public:
    UrlChip(QString url, Glyph::Kind icon, QWidget* parent = nullptr);

    const QString& url() const { return m_url; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_url;
    Glyph::Kind m_icon;
    QFont m_font;
    QPixmap m_iconPixmap;
};
