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
    // A height no status reaches, for measuring wrapped text.
    static constexpr int unboundedHeight = 100000;
    // Room beyond the text's advance, so that a line exactly as wide as its text does not wrap.
    static constexpr int widthSlack = 2;
    QString m_text;
    QFont m_font;
    TextPixmap m_cache;
};
