#include "entry_checks.h"

#include "app_exception.h"
#include "control_characters.h"
#include "engine_names.h"

#include <QString>
#include <QUrl>

namespace {

bool onlyDotsAndBlanks(const QString& component) {
    for (const QChar c : component) {
        if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// Windows opens the device, not a file in the folder, for these names with any extension
// ("nul.txt", "Com1 .log"), in any case. The superscript digits count as digits there.
bool isWindowsDeviceName(const QString& component) {
    QString base = component.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    if (base == QLatin1String("CON") || base == QLatin1String("PRN") ||
        base == QLatin1String("AUX") || base == QLatin1String("NUL") ||
        base == QLatin1String("CONIN$") || base == QLatin1String("CONOUT$"))
        return true;
    if (base.size() != 4 ||
        !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar digit = base[3];
    return (digit >= QLatin1Char('0') && digit <= QLatin1Char('9')) || digit == QChar(0x00B9) ||
           digit == QChar(0x00B2) || digit == QChar(0x00B3);
}

// Why `relative` (the entry's folder and name joined by "/") would leave the work directory, or
// nullptr when it stays inside.
const char* pathProblem(const QString& relative, NameRules rules) {
    if (relative.contains(QChar(0)))
        return "NUL karakteri içeriyor";
    if (firstControlCharacter(relative.toStdString()))
        return "denetim karakteri içeriyor";
    if (relative.startsWith(QLatin1String("//")) || relative.startsWith(QLatin1String("\\\\")))
        return "UNC yolu";
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\')))
        return "mutlak yol";
    if (relative.size() >= 2 && relative[1] == QLatin1Char(':') && relative[0].isLetter() &&
        relative[0].unicode() < 0x80)
        return "sürücü harfi içeriyor";
    const bool windows = rules == NameRules::Windows;
    if (windows && relative.contains(QLatin1Char(':')))
        return "':' karakteri içeriyor";
    QString unified = relative;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList components = unified.split(QLatin1Char('/'));
    for (const QString& component : components) {
        if (component.isEmpty())
            return "boş bir bileşen içeriyor";
        if (component == QLatin1String(".."))
            return "'..' bileşeni içeriyor";
        // "." names the folder itself, and Windows drops trailing dots and blanks from a
        // component, so ". ." or ".. " would also act as "." or "..".
        if (onlyDotsAndBlanks(component))
            return "yalnızca nokta ve boşluktan oluşan bir bileşen içeriyor";
        if (windows && isWindowsDeviceName(component))
            return "bir aygıt adı içeriyor";
    }
    return nullptr;
}

} // namespace

void checkEntryPath(const FileEntry& entry, NameRules rules) {
    const std::string relative = entry.path.empty() ? entry.name : entry.path + "/" + entry.name;
    // The texts reach the log: a control character in them must not start a line of its own.
    // Made only for a refusal: every entry of a large release passes here.
    const auto shown = [&entry] {
        return escapeControlCharacters(entry.name) + " (path: \"" +
               escapeControlCharacters(entry.path) + "\"";
    };
    if (const char* problem = pathProblem(QString::fromStdString(relative), rules)) {
        throw AppException("Güvenli olmayan dosya yolu reddedildi: " + shown() + ", " + problem +
                           "). Dosyalar çalışma klasörünün dışına yazılamaz.");
    }
    if (isEngineOwnPath(relative, rules)) {
        throw AppException("Güncelleyiciye ayrılmış ad reddedildi: " + shown() +
                           "). Oturum günlüğü (" + sessionLogName + ") ve " + engineFolderName +
                           " klasörü güncelleyicinin kendi dosyalarıdır.");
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
    // Over plain http only the manifest's digest can tell the file from a forged one.
    if (scheme == QLatin1String("http") && !entry.sha256) {
        throw AppException("Şifrelenmemiş http adresi SHA-256 özeti olmadan kabul edilmez: " +
                           entry.name + " (" + entry.url + ")");
    }
}
