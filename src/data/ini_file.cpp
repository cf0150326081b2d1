#include "data/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kw::ini {

QByteArray toGbk(const QString& text) {
    QStringEncoder enc("GBK");
    if (!enc.isValid()) return text.toLocal8Bit();
    return enc.encode(text);
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder dec("GBK");
    if (!dec.isValid()) return QString::fromLocal8Bit(bytes);
    return dec.decode(bytes);
}

namespace {
QList<QByteArray> readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray& l : lines) if (l.endsWith('\r')) l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool isSection(const QByteArray& trimmed, QString* name) {
    if (!trimmed.startsWith('[')) return false;
    const int close = trimmed.indexOf(']');
    if (close < 0) return false;
    *name = fromGbk(trimmed.mid(1, close - 1)).trimmed();
    return true;
}

bool keyOf(const QByteArray& line, QString* key, QByteArray* value) {
    const int eq = line.indexOf('=');
    if (eq <= 0) return false;
    *key = fromGbk(line.left(eq)).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return true;
}

// Cuts GBK bytes to at most n without splitting a two-byte character.
QByteArray cutBytes(const QByteArray& b, int n) {
    if (b.size() <= n) return b;
    int i = 0;
    while (i < n) {
        const int width = (uchar(b[i]) >= 0x81 && i + 1 < b.size()) ? 2 : 1;
        if (i + width > n) break;
        i += width;
    }
    return b.left(i);
}
} // namespace

QString read(const QString& path, const QString& section, const QString& key, bool* found, int maxBytes) {
    if (found) *found = false;
    QString current;
    bool inSection = false;
    for (const QByteArray& raw : readLines(path)) {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty() || t.startsWith(';')) continue;
        if (isSection(t, &current)) { inSection = current.compare(section, Qt::CaseInsensitive) == 0; continue; }
        if (!inSection) continue;
        QString k; QByteArray v;
        if (keyOf(t, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
            if (found) *found = true;
            return fromGbk(maxBytes > 0 ? cutBytes(v, maxBytes) : v);
        }
    }
    return {};
}

bool write(const QString& path, const QString& section, const QString& key, const QString& value) {
    QList<QByteArray> lines = readLines(path);
    const QByteArray newLine = toGbk(key) + '=' + toGbk(value);
    QString current;
    int sectionLine = -1, lastInSection = -1, keyLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines[i].trimmed();
        QString name;
        if (isSection(t, &name)) {
            if (sectionLine >= 0 && keyLine < 0 && lastInSection >= 0) break;   // left our section
            if (name.compare(section, Qt::CaseInsensitive) == 0 && sectionLine < 0) { sectionLine = i; lastInSection = i; }
            else if (sectionLine >= 0) break;
            continue;
        }
        if (sectionLine < 0) continue;
        if (!t.isEmpty()) lastInSection = i;
        QString k; QByteArray v;
        if (keyOf(t, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) { keyLine = i; break; }
    }
    if (keyLine >= 0) lines[keyLine] = newLine;
    else if (sectionLine >= 0) lines.insert(lastInSection + 1, newLine);
    else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QByteArray();
        lines << '[' + toGbk(section) + ']' << newLine;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const QByteArray& l : lines) { f.write(l); f.write("\r\n"); }
    return f.commit();
}

} // namespace kw::ini
