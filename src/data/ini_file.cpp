/*
 * Reads and edits GBK-encoded INI text as raw byte lines. Section and key names are decoded for
 * case-insensitive matching, while values stay bytes until they are returned. The constructor
 * loads every line once. value() and setValue() then scan that line list in memory, and save()
 * writes the whole list back. Lines the code does not touch are kept byte for byte.
 */
#include "data/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kw {

namespace ini {
QByteArray toGbk(const QString& text) {
    QStringEncoder enc("GBK");
    // When no GBK codec is available, the local 8-bit encoding is used instead, in both
    // directions.
    if (!enc.isValid()) return text.toLocal8Bit();
    return enc.encode(text);
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder dec("GBK");
    if (!dec.isValid()) return QString::fromLocal8Bit(bytes);
    return dec.decode(bytes);
}
} // namespace ini

namespace {
bool isSection(const QByteArray& trimmed, QString* name) {
    if (!trimmed.startsWith('[')) return false;
    const qsizetype close = trimmed.indexOf(']');
    // A '[' with no ']' is not a header. Text after the first ']' is ignored.
    if (close < 0) return false;
    *name = ini::fromGbk(trimmed.mid(1, close - 1)).trimmed();
    return true;
}

bool keyOf(const QByteArray& line, QString* key, QByteArray* value) {
    const qsizetype eq = line.indexOf('=');
    // No '=' at all, or '=' as the first character (an empty key), means the line is not a key
    // line.
    if (eq <= 0) return false;
    *key = ini::fromGbk(line.left(eq)).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

// Cuts GBK bytes to at most n without splitting a two-byte character.
QByteArray cutBytes(const QByteArray& b, int n) {
    if (b.size() <= n) return b;
    int i = 0;
    while (i < n) {
        // A byte of 0x81 or more starts a two-byte character unless it is the last byte. With n=3
        // and two such characters, i reaches 2, the next pair would end at 4, so 2 bytes are kept.
        const int width = (uchar(b[i]) >= 0x81 && i + 1 < b.size()) ? 2 : 1;
        if (i + width > n) break;
        i += width;
    }
    return b.left(i);
}
} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) return;
    m_lines = f.readAll().split('\n');
    // Both LF and CR LF files load the same. The empty piece after a final newline is dropped, so
    // save() adds no blank line.
    for (QByteArray& l : m_lines) if (l.endsWith('\r')) l.chop(1);
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) m_lines.removeLast();
}

std::optional<QString> IniFile::value(const QString& section, const QString& key, int maxBytes) const {
    QString current;
    bool inSection = false;
    for (const QByteArray& raw : m_lines) {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty() || t.startsWith(';')) continue;
        // A section that appears again later in the file is searched again. The first matching key
        // wins.
        if (isSection(t, &current)) { inSection = current.compare(section, Qt::CaseInsensitive) == 0; continue; }
        if (!inSection) continue;
        QString k; QByteArray v;
        if (keyOf(t, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            // Quotes are removed before any cut, so maxBytes counts only the value's own bytes.
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
            return ini::fromGbk(maxBytes > 0 ? cutBytes(v, maxBytes) : v);
        }
    }
    return std::nullopt;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QByteArray newLine = ini::toGbk(key) + '=' + ini::toGbk(value);
    qsizetype sectionLine = -1, lastInSection = -1, keyLine = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QByteArray t = m_lines[i].trimmed();
        QString name;
        if (isSection(t, &name)) {
            // Only the first block with the section's name is searched. A key in a later repeat of
            // it is not replaced.
            if (sectionLine >= 0) break;                    // left our section
            if (name.compare(section, Qt::CaseInsensitive) == 0) sectionLine = lastInSection = i;
            continue;
        }
        if (sectionLine < 0) continue;
        // Blank lines are not tracked, so a new key goes after the section's last nonblank line
        // and before any blank lines that separate it from the next section.
        if (!t.isEmpty()) lastInSection = i;
        QString k; QByteArray v;
        if (keyOf(t, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) { keyLine = i; break; }
    }
    if (keyLine >= 0) m_lines[keyLine] = newLine;
    else if (sectionLine >= 0) m_lines.insert(lastInSection + 1, newLine);
    else {
        // A blank line is added before the new section unless the file is empty or already ends
        // blank.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) m_lines << QByteArray();
        m_lines << '[' + ini::toGbk(section) + ']' << newLine;
    }
}

bool IniFile::save() const {
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const QByteArray& l : m_lines) { f.write(l); f.write("\r\n"); }
    // Lines are written to a temporary file, and commit() replaces the target only if every write
    // succeeded.
    return f.commit();
}

} // namespace kw
