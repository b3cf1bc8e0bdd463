/*
 * Declares the per-file progress widget: callers set a progress fraction, and the widget keeps its
 * label text and text cache in step with it for painting.
 */
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include "text_pixmap.h"

// The per-file bar: "Dosya İndirme: " with two decimals above a thin amber bar.
class FileProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit FileProgressBar(QWidget* parent = nullptr);

    void setProgress(double progress);
    double progress() const { return m_progress; }

    static QString labelText(double progress);
    QRectF barRect() const;
    QRectF fillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Fraction of the file done; fillRect clamps it to 0..1, but the label does not.
    double m_progress = 0.0;
    QFont m_font;
    QString m_text;
    TextPixmap m_textCache;
};
