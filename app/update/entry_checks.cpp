/*
 * Rejects manifest entries whose target path or download address is unsafe, and throws
 * AppException naming the entry and the reason. checkEntryPath joins the entry's folder and name,
 * then pathProblem tests the joined string in a fixed order: NUL, UNC prefix, leading separator,
 * drive letter, colon (unless allowed), then each component split on either kind of slash.
 * checkEntryUrl accepts only absolute http or https addresses that have a host.
 */
#include "entry_checks.h"

#include "app_exception.h"

#include <QString>
#include <QUrl>

namespace {

// An empty component would also return true here, but pathProblem rejects empty components before
// it calls this.
bool onlyDotsAndBlanks(const QString& component) {
    for (const QChar c : component) {
        if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// Why `relative` (the entry's folder and name joined by "/") would leave the work directory, or
// nullptr when it stays inside.
const char* pathProblem(const QString& relative, bool colonAllowed) {
    if (relative.contains(QChar(0)))
        return "NUL karakteri içeriyor";
    if (relative.startsWith(QLatin1String("//")) || relative.startsWith(QLatin1String("\\\\")))
        return "UNC yolu";
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\')))
        return "mutlak yol";
    // Only an ASCII letter counts as a drive letter. This test runs before the colon test, so
    // "C:foo" is refused even when colonAllowed is true.
    if (relative.size() >= 2 && relative[1] == QLatin1Char(':') && relative[0].isLetter() &&
        relative[0].unicode() < 0x80)
        return "sürücü harfi içeriyor";
    if (!colonAllowed && relative.contains(QLatin1Char(':')))
        return "':' karakteri içeriyor";
    // Backslashes count as separators too, so "a\\..\\b" splits into "a", "..", "b" and is
    // refused.
    QString unified = relative;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList components = unified.split(QLatin1Char('/'));
    for (const QString& component : components) {
        // An empty component comes from "a//b", a trailing slash or an empty name: path "x" with
        // name "" gives "x/", which splits into "x" and "".
        if (component.isEmpty())
            return "boş bir bileşen içeriyor";
        if (component == QLatin1String(".."))
            return "'..' bileşeni içeriyor";
        // "." names the folder itself, and Windows drops trailing dots and blanks from a
        // component, so ". ." or ".. " would also act as "." or "..".
        if (onlyDotsAndBlanks(component))
            return "yalnızca nokta ve boşluktan oluşan bir bileşen içeriyor";
    }
    return nullptr;
}

} // namespace

void checkEntryPath(const FileEntry& entry, bool colonAllowed) {
    const QString path = QString::fromStdString(entry.path);
    const QString name = QString::fromStdString(entry.name);
    // With an empty folder only the name is checked; otherwise the check sees "folder/name".
    const QString relative = path.isEmpty() ? name : path + QLatin1Char('/') + name;
    if (const char* problem = pathProblem(relative, colonAllowed)) {
        throw AppException("Güvenli olmayan dosya yolu reddedildi: " + entry.name + " (path: \"" +
                           entry.path + "\", " + problem +
                           "). Dosyalar çalışma klasörünün dışına yazılamaz.");
    }
}

void checkEntryUrl(const FileEntry& entry) {
    const QUrl url(QString::fromStdString(entry.url), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        throw AppException("Geçersiz indirme adresi reddedildi: " + entry.name + " (" + entry.url +
                           "). Yalnızca http ve https adresleri indirilir.");
    }
}
