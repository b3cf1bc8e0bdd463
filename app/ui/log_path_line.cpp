/*
 * Draws a one-line row: a prefix and the log path, elided at the right when narrow, with a folder
 * button pinned to the right edge. setLogPath also hands the path to the button and asks for a new
 * layout, since the preferred width follows the text. The text area is the width left of the gap
 * and the button, and painting elides the text to that width.
 */
#include "log_path_line.h"

#include "folder_button.h"
#include "theme_fonts.h"
#include "ui_style.h"
#include "ui_texts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

LogPathLine::LogPathLine(QWidget* parent)
    : QWidget(parent)
    , m_font(ThemeFonts::mono(UiStyle::logFontPx))
    , m_button(new FolderButton(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LogPathLine::setLogPath(const QString& path) {
    // An unchanged path returns early, so no layout pass or repaint is triggered.
    if (path == m_path)
        return;
    m_path = path;
    m_button->setLogPath(path);
    updateGeometry();
    update();
}

QString LogPathLine::text() const {
    return UiTexts::logLinePrefix() + m_path;
}

QSize LogPathLine::sizeHint() const {
    const QFontMetrics metrics(m_font);
    const QSize button = m_button->sizeHint();
    // Rounded up with a pixel to spare: a proportional fallback font has fractional advances, and
    // a row exactly as wide as its text would already be cut.
    const int textWidth = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(text()))) + 1;
    // For example, a 200.3 px advance gives 202; with the 6 px gap and a 20 px wide button, the
    // row asks for 228.
    return {textWidth + UiStyle::logButtonGap + button.width(),
            qMax(metrics.height(), button.height())};
}

QSize LogPathLine::minimumSizeHint() const {
    const QFontMetrics metrics(m_font);
    // At its narrowest the row shows the prefix and an ellipsis.
    const QString shortest = UiTexts::logLinePrefix() + QStringLiteral("…");
    // The width covers the prefix plus an ellipsis, so the layout never squeezes the row below
    // what elidedText needs to show something. The height matches sizeHint.
    return {metrics.horizontalAdvance(shortest) + UiStyle::logButtonGap +
                m_button->sizeHint().width(),
            sizeHint().height()};
}

QRect LogPathLine::textRect() const {
    // Clamped at zero, so a row narrower than the gap and button yields an empty rect instead of a
    // negative width.
    return QRect(0, 0, qMax(0, width() - UiStyle::logButtonGap - m_button->width()), height());
}

QString LogPathLine::shownText() const {
    return QFontMetrics(m_font).elidedText(text(), Qt::ElideRight, textRect().width());
}

void LogPathLine::resizeEvent(QResizeEvent* event) {
    const QSize button = m_button->sizeHint();
    // The button keeps its preferred size, right-aligned and vertically centred. textRect reads
    // the button's width, so this placement decides where the text ends.
    m_button->setGeometry(width() - button.width(), (height() - button.height()) / 2,
                          button.width(), button.height());
    QWidget::resizeEvent(event);
}

void LogPathLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(QColor::fromRgba(UiStyle::logColor));
    painter.drawText(textRect(), Qt::AlignCenter, shownText());
}
