#pragma once

#include <optional>
#include <string>
#include <string_view>

// How one member of a manifest is judged, shared by the reader of the whole document and the
// streaming reader of one operating system's entries, so that both fail with the same texts.
// A problem is the tail of a message: "<where>.<member> <problem>".
namespace manifest_values {

inline constexpr char kInvalid[] = "Geçersiz yapılandırma: ";

inline constexpr char kMissing[] = "alanı eksik.";
inline constexpr char kNull[] = "alanı boş (null).";
inline constexpr char kNotText[] = "alanı metin olmalı.";
inline constexpr char kNotArray[] = "alanı dizi olmalı.";
inline constexpr char kNotInteger[] = "alanı tam sayı olmalı.";
inline constexpr char kOutOfRange[] = "alanı 64 bitlik tam sayı aralığının dışında.";
inline constexpr char kNotDigest[] = "alanı 64 onaltılık rakam olmalı.";
inline constexpr char kNotObject[] = "bir nesne olmalı.";
inline constexpr char kRepeated[] = "alanı birden fazla kez yazılmış.";
inline constexpr char kTopLevel[] = "belgenin en üst düzeyi bir nesne olmalı.";
inline constexpr char kNumberOutOfRange[] = "JSON sayısı sınırların dışında.";

// The failure for a syntax error at byte `byte`, counted from 1.
std::string syntaxMessage(std::size_t byte);

// The text of the failure for a problem at `where` (for example "osFileList[0].fileList[3].name").
std::string message(const std::string& where, std::string_view problem);

// A "name", "path" or "url" must not hold a control character: it would reach the log as is.
std::optional<std::string> textProblem(std::string_view value);

// Whether `digest` is 64 hexadecimal digits; lowercases it in place.
bool normaliseDigest(std::string& digest);
// The same test without changing anything.
bool isDigest(std::string_view digest);

std::string osWhere(std::size_t os);
std::string fileWhere(std::size_t os, std::size_t file);

} // namespace manifest_values
