/*
 * Reads and writes the memo pad's text file. Loading decodes GBK and collapses runs of blank
 * lines. Saving turns every line end into CRLF and replaces the file through QSaveFile, so the old
 * file stays until commit() succeeds. appendDateLine builds the dated separator that the pad
 * inserts.
 */
#include "app/memo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include "data/ini_file.h"
#include "data/paths.h"

namespace kw {

QString memoPath() { return programPath(QStringLiteral("bq/book.txt")); }

QString collapseBlankLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Matches a line break followed by one or more lines holding only spaces, tabs or ideographic
    // spaces; for example "a\n\n \nb" becomes "a\nb".
    static const QRegularExpression blankRun(QStringLiteral("\n([ \t\u3000]*\n)+"));
    t.replace(blankRun, QStringLiteral("\n"));
    return t;
}

QString LoadMemo() {
    QFile f(memoPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return collapseBlankLines(ini::fromGbk(f.readAll()));
}

bool SaveMemo(const QString& text) {
    const QString path = memoPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString body = text.trimmed() + QLatin1Char('\n');
    // CRLF is folded to LF first, so the next replace cannot turn an existing "\r\n" into
    // "\r\r\n".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(ini::toGbk(body));
    return f.commit();
}

QString appendDateLine(const QString& text, const QDateTime& at) {
    QString t = text;
    if (!t.isEmpty()) t += QLatin1Char('\n');
    t += QStringLiteral("------") + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("------\n");
    return collapseBlankLines(t);
}

} // namespace kw
