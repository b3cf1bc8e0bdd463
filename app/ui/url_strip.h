#pragma once

#include <QWidget>

class UrlChip;

// The link strip: the maker's web site in a chip, centred.
class UrlStrip : public QWidget {
    Q_OBJECT
public:
    explicit UrlStrip(QWidget* parent = nullptr);

    // The maker's web site, a build setting.
    static QString siteUrl();
    UrlChip* chip() const { return m_chip; }

private:
    UrlChip* m_chip;
};
