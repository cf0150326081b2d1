#pragma once
// Reader and writer of INI files in the Chinese ANSI code page (GBK), as the private-profile
// functions read them: section and key names match case-insensitively, values are trimmed.
#include <QString>

namespace kw::ini {
// Value of [section] key, or nullopt-like: found=false when absent. maxBytes cuts the GBK
// bytes of the value (never in the middle of a character); 0 means no limit.
QString read(const QString& path, const QString& section, const QString& key, bool* found = nullptr,
             int maxBytes = 0);
// Creates the file, section or key as needed; other lines stay as they are. Returns success.
bool write(const QString& path, const QString& section, const QString& key, const QString& value);
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
} // namespace kw::ini
