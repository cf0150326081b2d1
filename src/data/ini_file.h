#pragma once
// INI files in the Chinese ANSI code page (GBK), read and written the way the private-profile
// functions do: section and key names match case-insensitively, values are trimmed, and a
// write changes only its own line (other lines, comments and blank lines stay byte for byte).
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace kw {

// One file, read once; get and set any number of keys in memory, then save once.
class IniFile {
public:
    // A missing or unreadable file reads as empty; save() creates it.
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    // The value of [section] key (enclosing double quotes removed), or nullopt when absent.
    // maxBytes cuts the value's GBK bytes (never inside a character); 0 means no limit.
    std::optional<QString> value(const QString& section, const QString& key, int maxBytes = 0) const;
    // Replaces the key's line, or adds it at the end of its section, or adds the section at
    // the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes the file (CR LF line ends) in one atomic replacement. False when it could not.
    bool save() const;

private:
    QString m_path;
    QList<QByteArray> m_lines;   // GBK, without line ends
};

namespace ini {
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
} // namespace ini

} // namespace kw
