#include "format_size.h"

namespace {

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * 1024;

// bytes / unit rounded half up to `decimals` places, in integer arithmetic so that ties such as
// 1280 B = 1.25 KB round the same way everywhere.
QString fixed(std::int64_t bytes, std::int64_t unit, int decimals) {
    const std::int64_t scale = decimals == 1 ? 10 : 100;
    const std::int64_t whole = bytes / unit;
    const std::int64_t rest = bytes % unit;
    const std::int64_t scaled = whole * scale + (rest * scale + unit / 2) / unit;
    return QStringLiteral("%1.%2")
        .arg(scaled / scale)
        .arg(scaled % scale, decimals, 10, QLatin1Char('0'));
}

} // namespace

QString formatSize(std::int64_t bytes) {
    if (bytes < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMiB)
        return fixed(bytes, kKiB, 1) + QStringLiteral(" KB");
    return fixed(bytes, kMiB, 2) + QStringLiteral(" MB");
}
