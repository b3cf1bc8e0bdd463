#include "name_key.h"

#include <QString>

namespace {

void dropTrailingDotsAndBlanks(QString& key, qsizetype componentStart) {
    qsizetype end = key.size();
    while (end > componentStart && (key[end - 1] == u'.' || key[end - 1] == u' '))
        --end;
    key.truncate(end);
}

QChar upperCase(QChar c) {
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(c.unicode()));
    return c.isSurrogate() || upper > 0xFFFF ? c : QChar(static_cast<char16_t>(upper));
}

} // namespace

std::string nameKey(std::string_view relativePath, NameRules rules) {
    if (rules == NameRules::Posix)
        return std::string(relativePath);
    const QString path =
        QString::fromUtf8(relativePath.data(), static_cast<qsizetype>(relativePath.size()));
    QString key;
    key.reserve(path.size());
    qsizetype componentStart = 0;
    for (const QChar c : path) {
        if (c == u'/' || c == u'\\') {
            dropTrailingDotsAndBlanks(key, componentStart);
            key += u'/';
            componentStart = key.size();
        } else {
            key += upperCase(c);
        }
    }
    dropTrailingDotsAndBlanks(key, componentStart);
    return key.toStdString();
}
