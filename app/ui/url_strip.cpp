#include "url_strip.h"

#include "product_config.h"
#include "ui_style.h"
#include "url_chip.h"

#include <QHBoxLayout>

UrlStrip::UrlStrip(QWidget* parent)
    : QWidget(parent)
    , m_chip(new UrlChip(siteUrl(), Glyph::Kind::Globe, this)) {
    // One item, so the wrapping row reduces to a centred one.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(UiStyle::linkSpacing);
    layout->addStretch();
    layout->addWidget(m_chip);
    layout->addStretch();
}

QString UrlStrip::siteUrl() {
    return QStringLiteral(PELVORO_SITE_URL);
}
