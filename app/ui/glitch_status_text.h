#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include "text_pixmap.h"

// The status line: centred Roboto Mono, at most 480 px wide, wrapping onto further lines.
class GlitchStatusText : public QWidget {
    Q_OBJECT
public:
    explicit GlitchStatusText(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QString m_text;
    QFont m_font;
    TextPixmap m_cache;
};
