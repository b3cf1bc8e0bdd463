#pragma once

#include "blurred_shadow.h"
#include "theme_types.h"

#include <QPixmap>
#include <QWidget>

class DialogTextButton;
class QLabel;
class QScrollArea;

// The modal error dialog, drawn inside the window over a dimmed screen: "Güncelleme Hatası", the
// failure text in a scrolling region and the one button "ÇIKIŞ". It covers its parent and takes
// every click and key, so neither a click beside it nor Escape dismisses it.
class ErrorDialog : public QWidget {
    Q_OBJECT
public:
    ErrorDialog(const QString& text, QWidget* parent);

    QString text() const;
    DialogTextButton* exitButton() const { return m_button; }
    QScrollArea* contentArea() const { return m_scroll; }
    QRect panelRect() const { return m_panel; }

signals:
    // "ÇIKIŞ" was pressed.
    void exitPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutPanel();
    int titleHeight() const;

    DialogTheme m_theme;
    QFont m_titleFont;
    QLabel* m_label;
    QScrollArea* m_scroll;
    DialogTextButton* m_button;
    QRect m_panel;
    BlurredShadow m_shadow;
    QSize m_shadowSize;
    QPixmap m_glyph;
};
