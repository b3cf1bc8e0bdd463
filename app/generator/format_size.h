#pragma once

#include <cstdint>

#include <QString>

// A file size for the console: "512 B", "1.5 KB" (one decimal), "1.00 MB" (two decimals), rounded
// half up. There is no unit above MB.
QString formatSize(std::int64_t bytes);
