/*
 * A square button that paints a folder glyph in the accent colour and, when pressed, asks the
 * desktop to open the folder holding the log path last given to it.
 */
#include "folder_button.h"

#include "glyph.h"
#include "ui_style.h"
#include "ui_texts.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPainter>
#include <QUrl>

FolderButton::FolderButton(QWidget* parent)
    : PressArea(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(UiTexts::openFolderTooltip());
    // The accessible name reuses the tooltip text, so screen readers announce the same words.
    setAccessibleName(toolTip());
    // Opened through the desktop's own handler, which exists on every platform; the result is
    // not shown.
    connect(this, &PressArea::pressed, this, [this] {
        // With no log path set, a press does nothing.
        if (!m_logPath.isEmpty())
            QDesktopServices::openUrl(folderUrl(m_logPath));
    });
}

QUrl FolderButton::folderUrl(const QString& logPath) {
    // absolutePath drops the file name, so a log file's path yields its directory as a file URL.
    return QUrl::fromLocalFile(QFileInfo(logPath).absolutePath());
}

QSize FolderButton::sizeHint() const {
    // Glyph plus padding on both sides gives the square's side.
    const int side = UiStyle::folderGlyphPx + 2 * UiStyle::folderPad;
    return {side, side};
}

void FolderButton::paintEvent(QPaintEvent*) {
    // The pixmap is rebuilt on first paint and whenever the device pixel ratio changes, so the
    // glyph stays sharp on another screen.
    if (m_glyph.isNull() || m_glyph.devicePixelRatio() != devicePixelRatioF())
        m_glyph = Glyph::pixmap(Glyph::Kind::FolderOpen, UiStyle::folderGlyphPx,
                                QColor::fromRgba(UiStyle::accentCyan), devicePixelRatioF());
    QPainter painter(this);
    painter.drawPixmap(QPointF(UiStyle::folderPad, UiStyle::folderPad), m_glyph);
}
