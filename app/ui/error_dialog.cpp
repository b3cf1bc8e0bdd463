/*
 * Builds and paints the in-window error dialog. The constructor sets up a word-wrapped, selectable
 * plain-text label inside a frameless, transparent scroll area and connects the button to
 * exitPressed. layoutPanel sizes and centres the panel on every resize, and paintEvent draws the
 * dim, a cached blurred shadow, the panel, the error glyph and the title. The dialog keeps
 * covering its parent by taking the parent's rect on show and on reparenting, and it accepts mouse
 * presses, releases and key presses so they go no further.
 */
#include "error_dialog.h"

#include "dialog_text_button.h"
#include "glyph.h"
#include "theme_fonts.h"
#include "ui_style.h"
#include "ui_texts.h"
#include "velmorant_theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

ErrorDialog::ErrorDialog(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_theme(VelmorantTheme().dialogTheme())
    , m_label(new QLabel(text))
    , m_scroll(new QScrollArea(this))
    , m_button(new DialogTextButton(UiTexts::errorDialogExit(), this)) {
    m_titleFont = ThemeFonts::font(m_theme.titleStyle.family, m_theme.titleStyle.pixelSize,
                                   m_theme.titleStyle.weight);
    const TextStyle& content = m_theme.contentStyle;
    m_label->setFont(ThemeFonts::font(content.family, content.pixelSize, content.weight));
    m_label->setWordWrap(true);
    // Plain text makes any markup characters in the failure text show literally.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, content.color);
    palette.setColor(QPalette::Text, content.color);
    m_label->setPalette(palette);

    // setWidget reparents the label into the scroll area, which then owns it.
    m_scroll->setWidget(m_label);
    m_label->setAutoFillBackground(false);
    // A resizable widget gives the label the viewport's width, so word wrap follows it, and with
    // the horizontal bar off long lines wrap instead of scrolling.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The transparent background lets the panel fill painted behind it show through.
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scroll->setFocusPolicy(Qt::NoFocus);

    connect(m_button, &PressArea::pressed, this, &ErrorDialog::exitPressed);
    // Keys reach it from the button; it never holds the focus itself, so Tab stays on the button.
    setFocusPolicy(Qt::NoFocus);
    // With a parent, the dialog covers it at once; event() keeps it covering after a show or a
    // reparent.
    if (parent)
        setGeometry(parent->rect());
}

QString ErrorDialog::text() const {
    return m_label->text();
}

int ErrorDialog::titleHeight() const {
    return qMax(UiStyle::errorGlyphPx, QFontMetrics(m_titleFont).height());
}

void ErrorDialog::layoutPanel() {
    // The panel takes dialogWidth, narrows to leave dialogMinMargin on each side, and never goes
    // below dialogMinWidth.
    const int width =
        qMax(UiStyle::dialogMinWidth,
             qMin(UiStyle::dialogWidth, this->width() - 2 * UiStyle::dialogMinMargin));
    const int pad = UiStyle::dialogPad;
    const int actions = m_theme.actionsPadding;
    // The fixed height is the top pad, the title row, the title gap, and the actions padding above
    // and below the button.
    const int fixed = pad + titleHeight() + UiStyle::dialogTitleGap + actions +
                      UiStyle::dialogButtonHeight + actions;
    const int textWidth = width - 2 * pad;
    // The content may use the height left after the margins, but never less than
    // dialogMinContentHeight, even if the panel then overflows the window.
    const int maxContent =
        qMax(UiStyle::dialogMinContentHeight, height() - 2 * UiStyle::dialogMinMargin - fixed);
    // heightForWidth gives the wrapped label's height at the text width.
    int contentHeight = m_label->heightForWidth(textWidth);
    if (contentHeight > maxContent) {
        // Scrolling: the bar takes part of the width.
        contentHeight = maxContent;
        m_label->setMinimumWidth(0);
    }
    const int panelHeight = fixed + contentHeight;
    // The panel is centred in the dialog; integer division may leave it one pixel off centre.
    m_panel = QRect((this->width() - width) / 2, (height() - panelHeight) / 2, width, panelHeight);
    const int contentTop = m_panel.top() + pad + titleHeight() + UiStyle::dialogTitleGap;
    m_scroll->setGeometry(m_panel.left() + pad, contentTop, textWidth, contentHeight);
    const QSize button = m_button->sizeHint();
    // The button sits in the bottom-right corner, inset by the actions padding. The +1 is needed
    // because QRect::right() is left + width − 1.
    m_button->setGeometry(m_panel.right() + 1 - actions - button.width(),
                          m_panel.bottom() + 1 - actions - button.height(), button.width(),
                          button.height());
    update();
}

void ErrorDialog::resizeEvent(QResizeEvent* event) {
    layoutPanel();
    QWidget::resizeEvent(event);
}

bool ErrorDialog::event(QEvent* event) {
    // Follow the window it covers.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        if (parentWidget())
            setGeometry(parentWidget()->rect());
    }
    return QWidget::event(event);
}

void ErrorDialog::mousePressEvent(QMouseEvent* event) {
    // Accepting stops the click from propagating to the widgets beneath the dimmed area.
    event->accept();
}

void ErrorDialog::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void ErrorDialog::keyPressEvent(QKeyEvent* event) {
    // Escape and every other key stop here: the button is the only way out.
    event->accept();
}

void ErrorDialog::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole widget is dimmed first; the panel is then painted over the dim.
    painter.fillRect(rect(), QColor::fromRgba(UiStyle::dimColor));

    QPainterPath panel;
    panel.addRoundedRect(QRectF(m_panel), m_theme.cornerRadius, m_theme.cornerRadius);
    // The shadow is rendered in panel-local coordinates, so it depends only on the panel's size;
    // moving the panel only changes the translation below.
    if (m_shadowSize != m_panel.size() || m_shadow.isNull()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_panel.size())), m_theme.cornerRadius,
                             m_theme.cornerRadius);
        m_shadow = BlurredShadow::render(shape, QColor::fromRgba(UiStyle::black),
                                         UiStyle::dialogShadowBlur, 0, ratio);
        m_shadowSize = m_panel.size();
    }
    painter.save();
    // The shadow is shifted down by half the theme's elevation.
    painter.translate(m_panel.topLeft() + QPointF(0, m_theme.elevation / 2.0));
    m_shadow.draw(painter, UiStyle::dialogShadowOpacity);
    painter.restore();

    painter.setPen(QPen(m_theme.borderColor, m_theme.borderWidth));
    painter.setBrush(m_theme.background);
    painter.drawPath(panel);

    // The glyph is rebuilt when the device pixel ratio changes, for example when the window moves
    // to another screen.
    if (m_glyph.isNull() || m_glyph.devicePixelRatio() != ratio)
        m_glyph = Glyph::pixmap(Glyph::Kind::Error, UiStyle::errorGlyphPx,
                                QColor::fromRgba(UiStyle::errorGlyphColor), ratio);
    const int top = m_panel.top() + UiStyle::dialogPad;
    const int left = m_panel.left() + UiStyle::dialogPad;
    const int title = titleHeight();
    // The glyph is centred vertically in the title row, whose height is the larger of the glyph
    // and the title font.
    painter.drawPixmap(QPointF(left, top + (title - UiStyle::errorGlyphPx) / 2.0), m_glyph);
    painter.setFont(m_titleFont);
    painter.setPen(m_theme.titleStyle.color);
    // The title starts after the glyph and its gap and takes the rest of the width inside the
    // padding.
    painter.drawText(QRect(left + UiStyle::errorGlyphPx + UiStyle::errorGlyphGap, top,
                           m_panel.width() - 2 * UiStyle::dialogPad - UiStyle::errorGlyphPx -
                               UiStyle::errorGlyphGap,
                           title),
                     Qt::AlignLeft | Qt::AlignVCenter, UiTexts::errorDialogTitle());
}
