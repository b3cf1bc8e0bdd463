#pragma once

#include "press_area.h"

#include <QFont>
#include <QString>

// A plain text button in the theme's look: the label in the primary colour, with a faint layer
// of that colour while hovered or focused.
class DialogTextButton : public PressArea {
    Q_OBJECT
public:
    explicit DialogTextButton(QString label, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_label;
    QFont m_font;
    QColor m_color;
    bool m_hovered = false;
};
